// The wall-clock "now" of the records: whole seconds since the epoch as the 32-bit int they are stored in.
#pragma once

#include "core/Clock.h"

inline int wallSecondsNow() { return static_cast<int>(eng::Clock::shared().epochSecondsInt()); }
