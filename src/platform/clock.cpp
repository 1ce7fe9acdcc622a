#include "platform/clock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace plat {
namespace {

struct ClockState {
  bool initialised = false;
  uint32_t step = 0;
  uint64_t virtualNs = 0;
};

ClockState& State() {
  static ClockState s;
  if (!s.initialised) {
    s.initialised = true;
    if (const char* env = std::getenv("KK_FIXED_STEP_MS")) {
      long v = std::strtol(env, nullptr, 10);
      if (v > 0 && v < 100000) {
        s.step = static_cast<uint32_t>(v);
        s.virtualNs = FixedClockStartMs * 1000000ull;
      }
    }
  }
  return s;
}

uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t NowNs() {
  ClockState& s = State();
  return s.step ? s.virtualNs : MonotonicNs();
}

}  // namespace

bool QueryPerformanceFrequency(int64_t* frequency) {
  if (frequency) *frequency = 1000000000;
  return true;
}

bool QueryPerformanceCounter(int64_t* count) {
  if (count) *count = static_cast<int64_t>(NowNs());
  return true;
}

uint64_t ClockMs() { return NowNs() / 1000000ull; }

uint32_t GetTickCount() { return static_cast<uint32_t>(ClockMs()); }

uint32_t timeGetTime() { return static_cast<uint32_t>(ClockMs()); }

void Sleep(uint32_t ms) {
  ClockState& s = State();
  if (s.step) {
    s.virtualNs += static_cast<uint64_t>(ms) * 1000000ull;
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void SetFixedStep(uint32_t stepMs) {
  ClockState& s = State();
  if (stepMs && !s.step) s.virtualNs = FixedClockStartMs * 1000000ull;
  s.step = stepMs;
}

uint32_t FixedStep() { return State().step; }

bool ClockIsFixed() { return State().step != 0; }

void AdvanceClock(uint32_t ms) {
  ClockState& s = State();
  if (s.step) s.virtualNs += static_cast<uint64_t>(ms) * 1000000ull;
}

namespace {

// The presented-frame counter that scripted sessions watch: a file named by
// KK_FRAME_COUNTER_FILE holding two 64-bit words, mapped once. Word 0 counts the
// presented frames; while word 1 is not 0, the frame that brings the count to word 1
// waits after its Present until the session raises it (so a session can hold the game
// on a frame, look at it and let it run on step by step).
std::atomic<uint64_t>* FrameCounter() {
  static std::atomic<uint64_t>* counter = []() -> std::atomic<uint64_t>* {
    const char* path = std::getenv("KK_FRAME_COUNTER_FILE");
    if (!path || !*path) return nullptr;
    int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return nullptr;
    void* p = MAP_FAILED;
    struct stat st {};
    if (fstat(fd, &st) == 0 && (st.st_size >= 2 * 8 || ftruncate(fd, 2 * sizeof(uint64_t)) == 0))
      p = mmap(nullptr, 2 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(p);
  }();
  return counter;
}

}  // namespace

void ClockFramePresented() {
  ClockState& s = State();
  if (s.step) s.virtualNs += static_cast<uint64_t>(s.step) * 1000000ull;
  if (std::atomic<uint64_t>* c = FrameCounter()) {
    const uint64_t n = c[0].fetch_add(1) + 1;
    for (uint64_t limit; (limit = c[1].load()) != 0 && n >= limit;) usleep(1000);
  }
}

void FramePacer::FramePresented(uint32_t RefreshHz) {
  if (ClockIsFixed()) {
    due_ = 0;
    return;
  }
  const uint64_t period = 1000000000ull / (RefreshHz > 0 && RefreshHz <= 1000 ? RefreshHz : 60);
  const uint64_t now = MonotonicNs();
  if (due_ == 0 || now > due_ + period) {
    due_ = now + period;  // the first frame, or one so late that the cadence starts again
    return;
  }
  if (now < due_) {
    const uint64_t wait = due_ - now;
    timespec ts{static_cast<time_t>(wait / 1000000000ull), static_cast<long>(wait % 1000000000ull)};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  due_ += period;
}

}  // namespace plat
