// Frame pacing: presents are held to the refresh period by sleeping, a late frame starts a
// new cadence, and the fixed-step clock never waits.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"

using namespace plat;

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(FramePacer, HoldsFramesToTheRefreshPeriodBySleeping) {
  SetFixedStep(0);
  FramePacer pacer;
  const auto start = Clock::now();
  const double cpu = CpuSeconds();
  for (int i = 0; i < 11; ++i) pacer.FramePresented(100);  // ten periods of 10 ms after the first
  const double wall = Since(start);
  EXPECT_GE(wall, 0.095);
  EXPECT_LT(CpuSeconds() - cpu, wall / 2);  // waiting, not spinning
}

TEST(FramePacer, ALateFrameStartsANewCadenceWithoutABurst) {
  SetFixedStep(0);
  FramePacer pacer;
  pacer.FramePresented(100);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // a long frame
  pacer.FramePresented(100);
  const auto start = Clock::now();
  pacer.FramePresented(100);  // the next is due a whole period after the late one
  EXPECT_GE(Since(start), 0.008);
}

TEST(FramePacer, TheFixedStepClockRunsFlatOut) {
  SetFixedStep(16);
  FramePacer pacer;
  const uint64_t virtualStart = ClockMs();
  const auto start = Clock::now();
  for (int i = 0; i < 100; ++i) pacer.FramePresented(60);
  EXPECT_LT(Since(start), 0.5);  // 100 paced frames would take 1.6 s
  EXPECT_EQ(ClockMs(), virtualStart);
  SetFixedStep(0);
}

}  // namespace
