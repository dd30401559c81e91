#pragma once
// The screens' factory, for a host that shows the screens (link orvid::screens). Installed as the
// header it names.
#include "selfie/OrvIdScreens.h"
