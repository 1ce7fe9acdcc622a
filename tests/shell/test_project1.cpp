// The main program's callbacks: mouse latches, the close request, the frame's own steps
// and the device-reset light and projection.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/kx_engine.h"
#include "framework/u_camera.h"
#include "platform/clock.h"
#include "platform/device_record.h"
#include "platform/files.h"
#include "shell/Project1.h"
#include "shell/u_Variables.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

// Calls the program's callbacks directly and checks the global variables they leave behind. The
// first tests work on those globals alone, while the fixture further down starts an engine on a
// recording device and publishes it through the global Engine. All this state outlives a test, so
// the tests write the variables they depend on before a call and put back settings such as Gamma
// or the fixed step afterwards.
TEST(Project1Mouse, ClicksLatchUntilConsumedAndHeldFlagsFollowTheButtons) {
  struct Case {
    int32_t button;
    // Pointers to members let one loop body check every button: for button 0 it reads LeftClicked
    // and LeftHeld.
    uint8_t TMouseState::*clicked;
    uint8_t TMouseState::*held;
  } cases[] = {{0, &TMouseState::LeftClicked, &TMouseState::LeftHeld},
               {1, &TMouseState::RightClicked, &TMouseState::RightHeld},
               {2, &TMouseState::MiddleClicked, &TMouseState::MiddleHeld}};
  for (const Case& c : cases) {
    // A release does not clear the latch, so without this reset the second pass would still see
    // LeftClicked and the sum of the latches would be 2.
    Mouse = TMouseState{};
    GameMouseDown(c.button, 0, 5, 6);
    EXPECT_EQ(Mouse.*c.clicked, 1);
    EXPECT_EQ(Mouse.*c.held, 1);
    // A click and its release between two frames: the latch stays for the next frame.
    GameMouseUp(c.button, 0, 5, 6);
    EXPECT_EQ(Mouse.*c.clicked, 1);
    EXPECT_EQ(Mouse.*c.held, 0);
    EXPECT_EQ(Mouse.X, 0) << "presses do not move the cursor";
    EXPECT_EQ(Mouse.LeftClicked + Mouse.RightClicked + Mouse.MiddleClicked, 1) << "only that button";
  }
  GameMouseMove(ssLeft, 321, 123);
  EXPECT_EQ(Mouse.X, 321);
  EXPECT_EQ(Mouse.Y, 123);
  GameMouseDown(7, 0, 0, 0);  // no such button: nothing
  // The loop released its last button, so only the press of button 7 could have raised a held flag
  // here.
  EXPECT_EQ(Mouse.LeftHeld + Mouse.RightHeld + Mouse.MiddleHeld, 0);
}

TEST(Project1Close, VetoesLeavesAGameAndStartsTheWayOut) {
  CreateGlobalObjects();
  // Phase and pending exit pictures go in; phase, screen and quit flag are expected out. The menu
  // and loading quit at once and stay on screen 7. From play on the screen becomes 49, and pending
  // pictures delay the quit: simulation with 2 left gives PhaseExitPictures and quit 0, play with
  // none gives PhaseMenu and quit 1.
  struct Case {
    const char* name;
    uint8_t phase;
    uint8_t exitPictures;
    uint8_t wantPhase;
    uint8_t wantScreen;
    uint8_t wantQuit;
  } cases[] = {
      {"menu, no exit pictures", PhaseMenu, 0, PhaseMenu, 7, 1},
      {"loading", PhaseLoading, 0, PhaseLoading, 7, 1},
      {"play, no exit pictures", PhasePlay, 0, PhaseMenu, 49, 1},
      {"simulation, exit pictures", PhaseSimulation, 2, PhaseExitPictures, 49, 0},
      {"exit pictures running, more to come", PhaseExitPictures, 1, PhaseExitPictures, 49, 0},
      {"exit pictures, the last one shown", PhaseExitPictures, 0, PhaseMenu, 49, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramPhase = c.phase;
    ExitPicturesLeft = c.exitPictures;
    // Distinct non-zero start values make a variable that was cleared or copied distinguishable
    // from one left alone.
    CurrentScreen = 7;
    PreviousScreen = 0;
    ClickedLineFont = 3;
    HoveredLine = 4;
    QuitRequested = 0;
    Closing = 0;
    FrameTick = 4242;
    NextExitPictureTime = 0;
    // Starts as true so that the veto can only come from the callback.
    bool canClose = true;
    GameCloseRequest(canClose);
    EXPECT_FALSE(canClose) << "the window is never closed by the default handling";
    EXPECT_EQ(Closing, 1);
    EXPECT_EQ(ProgramPhase, c.wantPhase);
    EXPECT_EQ(CurrentScreen, c.wantScreen);
    EXPECT_EQ(QuitRequested, c.wantQuit);
    if (c.phase >= PhasePlay) {
      EXPECT_EQ(PreviousScreen, 7);
      EXPECT_EQ(ClickedLineFont, 0);
      EXPECT_EQ(HoveredLine, 0);
    } else {
      EXPECT_EQ(HoveredLine, 4);
    }
    // With pictures pending, the next one is due at the current frame's tick, 4242; otherwise the
    // time stays 0.
    EXPECT_EQ(NextExitPictureTime, c.exitPictures ? 4242u : 0u);
  }
}

int ThrowsAFileError(int, char**) { throw plat::FileOpenError("Cannot open file \"X.TXT\".", "X.TXT"); }
// A standard exception rather than one of the platform's own types, so the guard has to handle
// both kinds.
int ThrowsAListError(int, char**) { throw std::out_of_range("List index out of bounds (7)"); }
int EndsWithSeven(int, char**) { return 7; }

TEST(Project1Guard, AnEscapedErrorIsShownAndEndsTheProgramWithAnErrorCode) {
  CreateGlobalObjects();
  struct Case {
    int (*body)(int, char**);
    const char* shown;
  } cases[] = {{ThrowsAFileError, "Cannot open file \"X.TXT\"."}, {ThrowsAListError, "List index out of bounds (7)"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGuarded(c.body, 0, nullptr), ExitUnhandledError);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.shown), std::string::npos) << err;
  }
  // Without an exception the body's own return code passes through unchanged.
  EXPECT_EQ(RunGuarded(EndsWithSeven, 0, nullptr), 7);
}

// The program's engine, started on the recording device.
class Project1Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateGlobalObjects();
    engine = std::make_unique<TKXEngine>();
    // Engine only borrows the object; the fixture's unique_ptr owns it.
    Engine = engine.get();
    engine->Fullscreen = 0;
    engine->Width = 800;
    engine->Height = 600;
    ASSERT_EQ(engine->Start(), S_OK);
    rec = dynamic_cast<RecordingDevice*>(engine->Device.get());
    ASSERT_NE(rec, nullptr);
  }
  // The members are destroyed after this, so Engine is cleared while its object still exists.
  // Camera is an owning raw pointer and is nulled so that the next test creates its own.
  void TearDown() override {
    Engine = nullptr;
    delete Camera;
    Camera = nullptr;
  }
  // Declared before the engine, so it is in place when the engine starts and is destroyed after
  // it.
  kktest::DeviceScript script{DeviceBackend::Recording};
  std::unique_ptr<TKXEngine> engine;
  RecordingDevice* rec = nullptr;
};

TEST_F(Project1Engine, FrameStoresTheTickMakesTheStepPositiveAndDrawsTheOverlayOnlyWithGamma) {
  SetFixedStep(16);  // the clock stands still between presents
  ProgramPhase = 77;  // selects no frame routine
  QuitRequested = 0;
  // The engine's brightness is non-zero in every pass, so it is Gamma alone that decides about the
  // overlay.
  engine->SetBrightness(36);
  for (int8_t gamma : {0, 2, -3}) {
    Gamma = gamma;
    engine->FrameDelta = 0.0f;
    FrameTick = 0;
    rec->ClearTrace();
    GameDrawFrame();
    EXPECT_EQ(engine->FrameDelta, 1e-8f);
    EXPECT_EQ(FrameTick, GetTickCount());
    // No frame routine runs in phase 77, so the overlay is the only primitive: none for gamma 0,
    // one each for 2 and -3.
    EXPECT_EQ(rec->TraceLines("DrawPrimitive").size(), gamma != 0 ? 1u : 0u) << int(gamma);
  }
  engine->FrameDelta = 0.25f;
  GameDrawFrame();
  EXPECT_EQ(engine->FrameDelta, 0.25f) << "a positive step is kept";
  Gamma = 0;
  SetFixedStep(0);
}

TEST_F(Project1Engine, ACloseWhileNothingCanBeDrawnLetsTheWindowClose) {
  ProgramPhase = PhaseMenu;
  ExitPicturesLeft = 2;  // would be shown, but no frame can show them
  QuitRequested = 0;
  for (uint8_t ready : {1, 0}) {
    engine->Ready = ready;
    bool canClose = true;
    GameCloseRequest(canClose);
    EXPECT_EQ(canClose, ready == 0) << int(ready);
    // The vetoed request may have moved the phase on to the exit pictures, so the next pass starts
    // from the menu again.
    ProgramPhase = PhaseMenu;
  }
  engine->Ready = 1;
}

TEST_F(Project1Engine, DeviceResetSetsLightZeroAndTheProjection) {
  SceneLight.Direction = D3DVECTOR{2.3f, -45.9f, 6.0f};
  SceneLight.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
  SceneLight.Ambient = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 0};
  DesktopWidth = 1280;
  DesktopHeight = 720;
  if (!Camera) Camera = new TCamera();
  // The desktop's shape counts only when both flags are set: 1280 / 720 is about 1.78, and the
  // other three cases keep the engine's 800 / 600, about 1.33.
  struct Case {
    uint8_t monitorAspect;
    uint8_t fullscreen;
    float aspect;
  } cases[] = {{0, 0, 800.0f / 600.0f}, {1, 0, 800.0f / 600.0f}, {0, 1, 800.0f / 600.0f}, {1, 1, 1280.0f / 720.0f}};
  for (const Case& c : cases) {
    MonitorAspect = c.monitorAspect;
    engine->Fullscreen = c.fullscreen;
    GameDeviceReset();
    EXPECT_FLOAT_EQ(Camera->Aspect, c.aspect) << int(c.monitorAspect) << int(c.fullscreen);
    EXPECT_EQ(Camera->NearZ, 30.0f);
    EXPECT_EQ(Camera->FarZ, 1700.0f);
  }
  D3DLIGHT8 l{};
  // Read back from the device, which shows that the values reached it and not just the global
  // SceneLight.
  engine->Device->GetLight(0, &l);
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(l.Direction.y, -45.9f);
  EXPECT_EQ(l.Diffuse.r, 1.0f);
  EXPECT_EQ(l.Ambient.g, 0.5f);
  EXPECT_EQ(l.Specular.r + l.Specular.g + l.Specular.b + l.Specular.a, 0.0f);
  bool on = false;
  engine->Device->GetLightEnable(0, &on);
  EXPECT_TRUE(on);
  MonitorAspect = 0;
}

}  // namespace
