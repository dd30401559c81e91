#pragma once
// The library's main queue on the host's Qt event loop (link orvid::screens). Installed as the
// header it names.
#include "ui/QtMainQueue.h"
