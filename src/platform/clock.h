// Stands in for QueryPerformanceCounter/Frequency, GetTickCount, timeGetTime and Sleep.
// Real time comes from CLOCK_MONOTONIC. A fixed-step mode makes runs reproducible: the
// clock then stands still except that every presented frame advances it by the step (the
// devices call ClockFramePresented), Sleep advances it by its argument, and a message
// wait that only waits for a window timer jumps to the timer's due time. The mode is set
// by the environment variable KK_FIXED_STEP_MS=N (N > 0) at the first query, or by
// SetFixedStep. With KK_FRAME_COUNTER_FILE set, every Present also counts up a 64-bit
// counter mapped from that file, which scripted test sessions watch from outside; the
// file's second word, when not 0, holds the game after the frame of that number.
#pragma once
#include <cstdint>

namespace plat {

bool QueryPerformanceFrequency(int64_t* frequency);  // counts per second; always true
bool QueryPerformanceCounter(int64_t* count);        // always true
uint32_t GetTickCount();                              // milliseconds, wraps at 2^32
uint32_t timeGetTime();                               // the same millisecond clock
void Sleep(uint32_t ms);

// Fixed-step mode: stepMs 0 returns to the real clock. Entering the mode starts the
// virtual clock at FixedClockStartMs.
constexpr uint64_t FixedClockStartMs = 1000000;
void SetFixedStep(uint32_t stepMs);
uint32_t FixedStep();  // 0 when the real clock runs
bool ClockIsFixed();
// Moves the virtual clock on by ms (only in fixed-step mode; the real clock ignores it).
void AdvanceClock(uint32_t ms);
// Called by the devices once per Present: advances the virtual clock by the step.
void ClockFramePresented();

// Milliseconds of the clock as a 64-bit value (no wrap); the base of GetTickCount.
uint64_t ClockMs();

// Holds presented frames to the display's refresh period where the driver does not wait
// for the refresh itself (software rasterisers, virtual displays): called right after each
// buffer swap, it sleeps until one period after the previous frame was due. A frame that
// comes late starts a new cadence instead of being followed by a burst. On the fixed-step
// clock it never waits, so test runs go flat out.
class FramePacer {
 public:
  // RefreshHz 0 (unknown) counts as 60.
  void FramePresented(uint32_t RefreshHz);
  // Forgets the cadence (after a mode change).
  void Reset() { due_ = 0; }

 private:
  uint64_t due_ = 0;  // monotonic ns at which the next frame is due
};

}  // namespace plat
