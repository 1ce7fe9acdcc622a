// In-game keys and the camera: the limits and rates of the cursor keys, F9, the wheel and
// Page Up/Down, the eye placement, the frame-rate switch, the competition start text and
// leaving the game with ESC.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "framework/kx_engine.h"
#include "framework/u_camera.h"
#include "game/u_MainGame.h"
#include "shell/Project1.h"
#include "shell/u_Effects.h"
#include "shell/u_Variables.h"
#include "framework/u_Encrypt.h"
#include "support/play_rig.h"
#include "support/temp_tree.h"

using kktest::PlayRig;

namespace {

constexpr float kPi = 3.14159265358979f;

class GameKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine->FrameDelta = 0.01f;
    rig.game.ApplyCameraSettings();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rig.game.HandleGameKeys();
  }
  PlayRig rig;
  TCameraSettings& cam = CameraSettings;
};

// A working folder with an empty MACHINES folder and the one machine M1REEL selected, as
// the state files of the tests below are written and read there.
struct StateFolder {
  StateFolder() {
    BaseSeed = FixedBaseSeed;
    MachineList = new plat::StringList{"M1REEL.txt"};
    MachineIndex = 0;
  }
  ~StateFolder() {
    delete MachineList;
    MachineList = nullptr;
  }
  kktest::TempDir dir;
  bool machinesMade = std::filesystem::create_directories(dir.Path() / "MACHINES");  // before the change of folder
  kktest::CurrentDirGuard cwd{dir.Path()};
};

TEST_F(GameKeys, CursorKeysTurnAtFiftyDegreesPerSecondUpToTheLimits) {
  const struct {
    SDL_Scancode key;
    float TCameraSettings::*angle;
    float limit;
  } cases[] = {{SDL_SCANCODE_RIGHT, &TCameraSettings::Yaw, 33},
               {SDL_SCANCODE_LEFT, &TCameraSettings::Yaw, -33},
               {SDL_SCANCODE_UP, &TCameraSettings::Pitch, 17},
               {SDL_SCANCODE_DOWN, &TCameraSettings::Pitch, -17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    cam.Yaw = cam.Pitch = 0;
    rig.Hold(c.key);
    Frames(20);
    EXPECT_NEAR(cam.*c.angle, c.limit > 0 ? 10 : -10, 1e-3);
    Frames(180);  // two seconds in all
    EXPECT_FLOAT_EQ(cam.*c.angle, c.limit);
    rig.Release(c.key);
  }
}

TEST_F(GameKeys, F9ReturnsTheCameraGraduallyByFamily) {
  Machine.IsReelMachine = 1;
  cam.Yaw = 20;
  cam.Pitch = -10;
  cam.Distance = 200;
  rig.Hold(SDL_SCANCODE_F9);
  Frames(13);
  EXPECT_GT(cam.Yaw, 0);
  Frames(1);  // 0.14 s
  EXPECT_EQ(cam.Yaw, 0);
  Frames(3);  // 0.17 s
  EXPECT_LT(cam.Pitch, 17);
  Frames(1);
  EXPECT_FLOAT_EQ(cam.Pitch, 17);
  EXPECT_NEAR(cam.Distance, 200 + 18 * 2.9f, 1e-3);
  Frames(40);
  EXPECT_FLOAT_EQ(cam.Pitch, 17);
  EXPECT_FLOAT_EQ(cam.Distance, 300);

  // A money machine brings the pitch back to 0 from either side; a pitch above 17 on a
  // reel machine stays.
  Machine.IsReelMachine = 0;
  cam.Pitch = -10;
  Frames(10);
  EXPECT_EQ(cam.Pitch, 0);
  Machine.IsReelMachine = 1;
  cam.Pitch = 25;
  Frames(1);
  EXPECT_EQ(cam.Pitch, 25);
}

TEST_F(GameKeys, WheelAndPageKeysZoomWithinTheDistanceLimits) {
  cam.Distance = 200;
  rig.Wheel(1);  // 120 units
  Frames(1);
  EXPECT_FLOAT_EQ(cam.Distance, 224);
  rig.Wheel(-2);
  Frames(1);
  EXPECT_FLOAT_EQ(cam.Distance, 176);
  rig.Wheel(-2);
  Frames(1);
  EXPECT_FLOAT_EQ(cam.Distance, 150);
  Frames(1);  // no movement, no change
  EXPECT_FLOAT_EQ(cam.Distance, 150);

  rig.Hold(SDL_SCANCODE_PAGEDOWN);
  Frames(10);
  EXPECT_NEAR(cam.Distance, 159, 1e-3);
  Frames(200);
  EXPECT_FLOAT_EQ(cam.Distance, 300);
  rig.Release(SDL_SCANCODE_PAGEDOWN);
  rig.Hold(SDL_SCANCODE_PAGEUP);
  Frames(300);
  EXPECT_FLOAT_EQ(cam.Distance, 150);
}

TEST_F(GameKeys, EyeStandsAroundTheLookAtPoint) {
  Camera->Target = D3DXVECTOR3(0, 50, 0);
  const struct {
    float yaw, pitch, x, y, z;
  } cases[] = {{0, 0, 0, 50, -300}, {90, 0, 300, 50, 0}, {-30, 0, -150, 50, -259.8076f},
               {0, 30, 0, 200, -259.8076f}};
  for (const auto& c : cases) {
    cam.Yaw = c.yaw;
    cam.Pitch = c.pitch;
    cam.Distance = 300;
    rig.game.PlaceCamera();
    EXPECT_NEAR(Camera->Eye.x, c.x, 1e-3) << c.yaw << "/" << c.pitch;
    EXPECT_NEAR(Camera->Eye.y, c.y, 1e-3) << c.yaw << "/" << c.pitch;
    EXPECT_NEAR(Camera->Eye.z, c.z, 1e-3) << c.yaw << "/" << c.pitch;
  }
  // The view reaches the device.
  D3DXMATRIX view;
  Engine->Device->GetTransform(D3DTS_VIEW, &view);
  EXPECT_NEAR(view._43, Camera->View._43, 1e-4);
}

TEST_F(GameKeys, ShiftIShowsTheFrameRateWhileShiftStaysDown) {
  rig.Hold(SDL_SCANCODE_I);
  Frames(1);
  EXPECT_EQ(ShowFps, 0);
  rig.Hold(SDL_SCANCODE_RSHIFT);
  Frames(1);
  EXPECT_EQ(ShowFps, 1);
  rig.Release(SDL_SCANCODE_I);
  Frames(1);
  EXPECT_EQ(ShowFps, 1);
  rig.Release(SDL_SCANCODE_RSHIFT);
  Frames(1);
  EXPECT_EQ(ShowFps, 0);
}

TEST_F(GameKeys, SpaceClosesTheCompetitionStartText) {
  StartTextShown = 1;
  TransitionState = 4;
  ScreenChangeEffect.OverlayEffect = 4;
  Lines[1].Font = 2;
  Frames(1);
  EXPECT_EQ(StartTextShown, 1);
  rig.Hold(SDL_SCANCODE_SPACE);
  Frames(1);
  EXPECT_EQ(StartTextShown, 0);
  EXPECT_EQ(HoveredLine, 1);
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(ScreenChangeEffect.OverlayEffect, 0);
  EXPECT_EQ(Lines[1].Font, 0);
}

TEST_F(GameKeys, EscapeLeavesTheRunningGameForTheMachineChoice) {
  const bool sounds = rig.WithSounds();
  MachineSoundLast = 22;
  if (sounds) {
    MusicEngine->PlaySound(0x4080, 9);
    MusicEngine->PlaySound(0x4080, 30);
  }
  Machine.IsReelMachine = 1;
  Machine.GameState = 30;
  Machine.ReelRunning[1] = Machine.ReelRunning[4] = 1;
  Machine.Credit = 120;
  Machine.CreditTarget = 480;
  Machine.SpecialGames = 2;
  Machine.SpecialGamesTarget = 7;
  Machine.CurrentWin = 60;
  Machine.LeverFrame = 30;
  Machine.HoverFlags[20] = 1;
  Nudge.NudgesLeft = 3;
  Nudge.Direction[2] = 1;
  ReelBounce[1].SwingsLeft = 4;
  Machine.RiskValue = 80;
  ProgramPhase = PhasePlay;
  CurrentScreen = 50;
  cam.Yaw = 5;
  rig.Hold(SDL_SCANCODE_ESCAPE);
  rig.Hold(SDL_SCANCODE_RIGHT);
  Frames(1);
  if (sounds) {
    EXPECT_FALSE(rig.Played(9));
    EXPECT_FALSE(rig.Played(30));
  }
  EXPECT_EQ(Machine.Credit, 480);
  EXPECT_EQ(Machine.SpecialGames, 7);
  EXPECT_EQ(Machine.GameState, 0);
  EXPECT_EQ(Machine.ReelRunning[1] + Machine.ReelRunning[4], 0);
  EXPECT_EQ(Machine.CurrentWin + Machine.RiskValue, 0);
  EXPECT_EQ(Machine.LeverFrame, 0);
  EXPECT_EQ(Machine.HoverFlags[20], 0);
  EXPECT_EQ(Nudge.NudgesLeft + Nudge.Direction[2], 0);
  EXPECT_EQ(ReelBounce[1].SwingsLeft, 0);
  EXPECT_EQ(ProgramPhase, PhaseMenu);
  EXPECT_EQ(CurrentScreen, 49);
  EXPECT_EQ(PreviousScreen, 50);
  EXPECT_EQ(cam.Yaw, 5);  // no other key in the frame that leaves
}

TEST_F(GameKeys, EscapeWritesTheStateInPlayReadsItBackInACompetitionAndLeavesItInTheSimulation) {
  StateFolder folder;
  const std::filesystem::path file = folder.dir.Path() / "MACHINES" / "M1REEL.CFG";
  auto storedCredit = [] {
    plat::StringList l;
    TEncrypt().LoadList("MACHINES\\M1REEL.CFG", 1, l, BaseSeed, false, true);
    return l.Count() > 0 ? l[0] : std::string("none");
  };
  auto escape = [&](uint8_t phase) {
    ProgramPhase = phase;
    rig.Hold(SDL_SCANCODE_ESCAPE);
    Frames(1);
    rig.Release(SDL_SCANCODE_ESCAPE);
  };

  // In play the credit the display was counting toward is stored.
  Machine.Credit = 100;
  Machine.CreditTarget = 300;
  escape(PhasePlay);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(storedCredit(), "300");

  // A competition's money is discarded: the stored state comes back.
  CompetitionMode = 1;
  Machine.Credit = Machine.CreditTarget = 999;
  escape(PhasePlay);
  EXPECT_EQ(Machine.Credit, 300);
  EXPECT_EQ(storedCredit(), "300");

  // The simulation neither writes nor reads it.
  CompetitionMode = 0;
  std::filesystem::remove(file);
  Machine.Credit = Machine.CreditTarget = 555;
  escape(PhaseSimulation);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(Machine.Credit, 555);
}

// Closing the window stores what ESC stores: the credit and special games the displays
// were counting toward; in a competition or the simulation the player's stored state
// stays and comes back, so a second close (during the exit pictures) stores it again.
TEST_F(GameKeys, TheCloseRequestStoresWhatEscapeStores) {
  StateFolder folder;
  Engine->Ready = 1;
  auto stored = [] {
    plat::StringList l;
    TEncrypt().LoadList("MACHINES\\M1REEL.CFG", 1, l, BaseSeed, false, true);
    return l.Count() > 1 ? l[0] + "/" + l[1] : std::string("none");
  };
  auto close = [](uint8_t phase) {
    ProgramPhase = phase;
    ExitPicturesLeft = 0;
    bool canClose = true;
    GameCloseRequest(canClose);
    QuitRequested = Closing = 0;
  };
  // A coin still counting up and a special game still counting down.
  Machine.Credit = 100;
  Machine.CreditTarget = 300;
  Machine.SpecialGames = 4;
  Machine.SpecialGamesTarget = 3;
  close(PhasePlay);
  EXPECT_EQ(stored(), "300/3");

  struct Case {
    const char* name;
    uint8_t phase, competition;
  } const cases[] = {{"competition", PhasePlay, 1}, {"simulation", PhaseSimulation, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompetitionMode = c.competition;
    Machine.Credit = Machine.CreditTarget = 999;
    Machine.SpecialGames = Machine.SpecialGamesTarget = 7;
    close(c.phase);
    EXPECT_EQ(stored(), "300/3");
    EXPECT_EQ(Machine.Credit, 300);
    EXPECT_EQ(Machine.SpecialGames, 3);
    close(PhaseExitPictures);
    EXPECT_EQ(stored(), "300/3");
  }
  CompetitionMode = 0;
  Engine->Ready = 0;
}

}  // namespace
