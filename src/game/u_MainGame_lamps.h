// The blink phase shared by the lamp, button and Extra part routines.
#pragma once
#include <cstdint>

// True in the even phases of a blink of PeriodMs: (FrameTick div PeriodMs) is even.
bool BlinkPhaseEven(uint32_t PeriodMs);
