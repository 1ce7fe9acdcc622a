// The run loop driven through the message pump with synthetic events, on the recording
// device: when frames are drawn, the close message in its three forms, and device loss.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "framework/kx_engine.h"
#include "platform/device_record.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

// The script of one run: what the frame callback does at which frame. Callbacks are
// plain procedures, so the state is global.
struct RunState {
  TKXEngine* engine = nullptr;
  int frames = 0;
  int quitAtFrame = 50;  // every run ends by itself
  std::vector<std::string> log;
  void (*atFrame)(int frame) = nullptr;
  bool vetoClose = true;
  int closeRequests = 0;
  int shutdowns = 0;
};
RunState run;

void Frame() {
  ++run.frames;
  run.log.push_back("frame");
  if (run.atFrame) run.atFrame(run.frames);
  if (run.frames >= run.quitAtFrame) run.engine->RequestQuit();
}
void Close(bool& canClose) {
  ++run.closeRequests;
  run.log.push_back("close");
  if (run.vetoClose) canClose = false;
}
void Shutdown() {
  ++run.shutdowns;
  run.log.push_back("shutdown");
}
void Lost() { run.log.push_back("lost after " + std::to_string(run.engine->Device->ResetCount()) + " resets"); }
void Reset() { run.log.push_back("reset after " + std::to_string(run.engine->Device->ResetCount()) + " resets"); }

// A timer that fires once after ms and then runs its action.
void (*timerAction)() = nullptr;
void TimerProc(HWND hwnd, uint32_t, uintptr_t id, uint32_t) {
  KillTimer(hwnd, id);
  run.log.push_back("timer after " + std::to_string(run.frames) + " frames");
  if (timerAction) timerAction();
}
void After(uint32_t ms, void (*action)()) {
  timerAction = action;
  ASSERT_NE(SetTimer(run.engine->Window, 7, ms, TimerProc), 0u);
}

class RunLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    run = RunState{};
    timerAction = nullptr;
    engine = std::make_unique<TKXEngine>();
    run.engine = engine.get();
    engine->Fullscreen = 0;
    engine->OnDrawFrame = Frame;
    engine->OnCloseRequest = Close;
    engine->OnShutdown = Shutdown;
    engine->OnDeviceLost = Lost;
    engine->OnDeviceReset = Reset;
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_EQ(engine->Active, 1);
    // Drop what window creation queued (shown, exposed), so every run starts alike.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    engine->Active = 1;
    run.log.clear();
    window = engine->Window;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : run.log) n += l == line;
    return n;
  }
  kktest::DeviceScript script{DeviceBackend::Recording};
  std::unique_ptr<TKXEngine> engine;
  HWND window = nullptr;
};

TEST_F(RunLoop, FramesOnlyWhileActiveAndReady) {
  run.quitAtFrame = 12;
  run.atFrame = [](int f) {
    HWND w = run.engine->Window;
    if (f == 3) {  // minimised: no frames until restored
      kktest::PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);
      After(30, [] { kktest::PushWindowEvent(run.engine->Window, SDL_WINDOWEVENT_RESTORED); });
    }
    if (f == 6) {  // not ready (a mode change under way): no frames
      run.engine->Ready = 0;
      After(30, [] { run.engine->Ready = 1; });
    }
    if (f == 9) {  // the application loses the focus: no frames until it comes back
      kktest::PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
      After(30, [] { kktest::PushWindowEvent(run.engine->Window, SDL_WINDOWEVENT_FOCUS_GAINED); });
    }
  };
  engine->Execute();
  EXPECT_EQ(run.frames, 12);
  EXPECT_EQ(Count("timer after 3 frames"), 1);
  EXPECT_EQ(Count("timer after 6 frames"), 1);
  EXPECT_EQ(Count("timer after 9 frames"), 1);
  EXPECT_EQ(run.shutdowns, 1) << "the quit request shuts the scene down";
  EXPECT_FALSE(engine->Device);
  EXPECT_TRUE(IsWindow(window)) << "the window stays";
}

TEST_F(RunLoop, VetoedCloseChangesNothing) {
  run.quitAtFrame = 5;
  run.atFrame = [](int f) {
    if (f == 2) kktest::PushWindowEvent(run.engine->Window, SDL_WINDOWEVENT_CLOSE);
    if (f == 4) {
      EXPECT_TRUE(run.engine->Device);
      EXPECT_TRUE(IsWindow(run.engine->Window));
      EXPECT_EQ(run.engine->Active, 1);
      EXPECT_EQ(run.engine->Ready, 1);
    }
  };
  engine->Execute();
  EXPECT_EQ(run.closeRequests, 1);
  EXPECT_EQ(run.frames, 5);
  EXPECT_EQ(run.log[2], "close") << "between frames 2 and 3";
  EXPECT_EQ(run.shutdowns, 1);
}

TEST_F(RunLoop, CloseWithoutCallbackShutsDownDestroysTheWindowAndQuits) {
  engine->OnCloseRequest = nullptr;
  run.atFrame = [](int f) {
    if (f == 2) kktest::PushWindowEvent(run.engine->Window, SDL_WINDOWEVENT_CLOSE);
  };
  EXPECT_EQ(engine->Execute(), 0) << "the quit message's wParam";
  EXPECT_EQ(run.frames, 2);
  EXPECT_EQ(run.shutdowns, 1);
  EXPECT_EQ(Count("lost after 0 resets"), 1) << "the device was released through the hooks";
  EXPECT_FALSE(engine->Device);
  EXPECT_FALSE(engine->Direct3D);
  EXPECT_EQ(engine->Active, 0);
  EXPECT_EQ(engine->Ready, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(engine->Window, nullptr);
}

// A frame that fails: a failing update, and a reset that fails after a device loss.
class FailingEngine : public TKXEngine {
 public:
  bool failUpdate = false;
  Result DoUpdate() override { return failUpdate ? E_FAIL : TKXEngine::DoUpdate(); }
};

TEST(RunLoopFailure, AFailedFrameSendsTheCloseMessage) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant == 0 ? "failing update" : "failing reset");
    kktest::DeviceScript script{DeviceBackend::Recording};
    run = RunState{};
    FailingEngine e;
    run.engine = &e;
    e.Fullscreen = 0;
    e.OnDrawFrame = Frame;
    // The close callback vetoes and ends the run.
    e.OnCloseRequest = [](bool& canClose) {
      Close(canClose);
      run.engine->RequestQuit();
    };
    ASSERT_EQ(e.Start(), S_OK);
    if (variant == 0)
      run.atFrame = [](int f) {
        if (f == 2) static_cast<FailingEngine*>(run.engine)->failUpdate = true;
      };
    else
      run.atFrame = [](int f) {
        if (f == 2) {
          run.engine->Device->SimulateDeviceLoss(1);
          run.engine->Device->FailResets(1);
        }
      };
    e.Execute();
    EXPECT_EQ(run.closeRequests, 1);
    EXPECT_EQ(run.frames, 2);
  }
}

// CPU time of this process, in ms.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

TEST(RunLoopFailure, AfterAFailedResetTheLoopWaitsAndACloseCanStillEndIt) {
  kktest::DeviceScript script{DeviceBackend::Recording};
  run = RunState{};
  TKXEngine e;
  run.engine = &e;
  e.Fullscreen = 0;
  e.OnDrawFrame = Frame;
  // The first close (from the failed frame) is vetoed, as the game does; the second one,
  // a timer's close 300 ms later, is let through.
  e.OnCloseRequest = [](bool& canClose) {
    Close(canClose);
    canClose = run.closeRequests > 1;
  };
  ASSERT_EQ(e.Start(), S_OK);
  run.atFrame = [](int f) {
    if (f == 2) {
      run.engine->Device->SimulateDeviceLoss(1);
      run.engine->Device->FailResets(1000);
      After(300, [] { SendMessage(run.engine->Window, WM_CLOSE, 0, 0); });
    }
  };
  const double cpu0 = ProcessCpuMs();
  const auto wall0 = std::chrono::steady_clock::now();
  e.Execute();
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  const double cpuMs = ProcessCpuMs() - cpu0;
  EXPECT_EQ(e.Ready, 0);
  EXPECT_EQ(run.closeRequests, 2);
  EXPECT_EQ(run.frames, 2);
  EXPECT_GE(wallMs, 290.0);
  // Spinning would burn the whole wait; blocking leaves it nearly idle.
  EXPECT_LT(cpuMs, wallMs * 0.5) << "cpu " << cpuMs << " ms in " << wallMs << " ms";
}

TEST_F(RunLoop, DeviceLossRunsLostBeforeAndResetAfterTheReset) {
  run.quitAtFrame = 4;
  engine->SetBrightness(40);
  run.atFrame = [](int f) {
    if (f == 2) run.engine->Device->SimulateDeviceLoss(3);
  };
  engine->Execute();
  // Nothing is drawn while the device is lost; then it is reset once, hooks around it.
  std::vector<std::string> want = {"frame", "frame", "lost after 0 resets", "reset after 1 resets",
                                   "frame", "frame", "lost after 1 resets", "shutdown"};
  EXPECT_EQ(run.log, want);
  EXPECT_EQ(engine->Brightness, 40) << "the level survives the reset";
}

}  // namespace
