#pragma once
// The configuration entry is part of the host interface; the library includes it from here.
#include "orvid/OrvIdConfigure.h"
