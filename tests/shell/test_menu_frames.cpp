// The front end's frames on the recording device: the start-up loading with its bar and
// hand-over, the exit pictures, the menu frame by transition state, the menu keys, the
// cursor, the screen backgrounds and the hint texts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "framework/kx_engine.h"
#include "framework/u_camera.h"
#include "framework/u_input.h"
#include "game/u_MainGame.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "shell/u_Cursor.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/machine_globals.h"
#include "support/menu_scene.h"

namespace {

using kktest::Quad;

SDL_Event KeyEvent(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  return e;
}

// The front end's objects around a recording engine with a real (fed) input object.
class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetFixedStep(20);  // the last exit picture's waits take no real time
    plat::ResetInputState();
    Effects = &fx;
    Menu = &menu;
    MenuText = &text;
    MainGame = &game;
    Cursor = &cursor;
    input = std::make_unique<TKXInputEngine>(nullptr);
    Engine->InputEngine = input.get();
    for (auto [name, w] : {std::pair{"DEFAULT.ZQG", 8}, {"SPLASH.ZQG", 10}, {"SPLASHB.ZQG", 12}, {"G-1.ZQG", 14},
                           {"LANGUAGE.ZQG", 16}, {"SPLASH3-0.ZQG", 18}, {"SPLASH3.ZQG", 20}, {"SPLASH2.ZQG", 22},
                           {"SPLASH1.ZQG", 24}, {"G-2.ZQG", 26}, {"G-49.ZQG", 28}, {"G-99.ZQG", 30},
                           {"CURSOR.ZQP", 32}})
      scene.AddPicture(name, w, 4);
    LanguageCount = 1;
    Language = 0;
    KeyPressed[1] = KeyPressed[57] = 0;
    ScreenChangeEffect = {3, 4, 250, 350};
  }
  void TearDown() override {
    Engine->InputEngine = nullptr;
    Effects = nullptr;
    Menu = nullptr;
    MenuText = nullptr;
    MainGame = nullptr;
    Cursor = nullptr;
    delete MachineList;
    MachineList = nullptr;
    delete Machine.ForcedResults;
    kktest::ReleaseMachineGlobals();
    plat::ResetInputState();
    plat::SetFixedStep(0);
  }
  void Feed(SDL_Scancode sc, bool down) { plat::FeedInputEvent(KeyEvent(sc, down)); }
  std::vector<Quad> Run(void (TMenu::*frame)(), uint32_t tick) {
    FrameTick = tick;
    scene.Clear();
    (menu.*frame)();
    return scene.Quads();
  }

  kktest::MenuScene scene;
  TEffects fx;
  TMenu menu;
  TMenuText text;
  TMainGame game;
  TCursor cursor;
  std::unique_ptr<TKXInputEngine> input;
};

// ---------------------------------------------------------------- start-up loading

TEST_F(Frames, LoadingRunsOneStepPerFrameUnderTheGrowingBar) {
  // The generated machines, without their pictures and meshes.
  std::filesystem::copy(std::filesystem::path(KK_DATAS_DIR) / "MACHINES", scene.dir.Path() / "MACHINES");
  testing::internal::CaptureStderr();  // the missing machine pictures are reported
  auto first = Run(&TMenu::StartupFrame, 0);
  EXPECT_TRUE(first.empty()) << "the first frame only loads the splash";
  EXPECT_EQ(ProgramPhase, PhaseLoading);
  EXPECT_EQ(StartupStep, 1);
  EXPECT_FLOAT_EQ(ScaleX, 1.0f);

  for (int step = 2; step <= 100; ++step) {
    auto quads = Run(&TMenu::StartupFrame, step * 20);
    ASSERT_EQ(StartupStep, step);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].picture, "SPLASH.ZQG");
    EXPECT_EQ(quads[1].picture, "SPLASHB.ZQG");
    if (step == 50) {  // w = 197.5: design x 559.5 .. 757, rounded half to even
      EXPECT_FLOAT_EQ(quads[1].x[0], 560);
      EXPECT_FLOAT_EQ(quads[1].x[3], 758);
      EXPECT_FLOAT_EQ(quads[1].y[0], 497);
      EXPECT_FLOAT_EQ(quads[1].y[3], 533);
    }
    // The lists come at step 10, the defaults at 20, the cursor at 30, the machine at 60.
    EXPECT_EQ(MachineList != nullptr, step >= 10) << step;
    EXPECT_EQ(Machine.IsReelMachine, step >= 60 ? 1 : 0) << step;
    EXPECT_EQ(HintsOn, step >= 20 ? 1 : 0) << step;
    EXPECT_EQ(CursorTexture.Texture != nullptr, step >= 30) << step;
    if (step == 98) {
      EXPECT_EQ(QuitRequested, 1) << "no font: the program ends without a message";
      QuitRequested = 0;
    }
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Run(&TMenu::StartupFrame, 2020)[0].picture, "SPLASH.ZQG");
  EXPECT_EQ(StartupStep, 101);
  EXPECT_EQ(ProgramPhase, PhaseMenu);
  EXPECT_EQ(CurrentScreen, 1);
  EXPECT_EQ(PictureName, "G-1.ZQG");
  EXPECT_EQ(TransitionState, 3);
  EXPECT_EQ(TransitionTime, 500u);
  EXPECT_EQ(fx.Tag, 6);
}

TEST_F(Frames, AFirstStartWithTwoLanguagesOpensTheLanguageChoice) {
  struct Case {
    uint8_t languages;
    bool settingsFile;
    uint8_t screen;
    const char* picture;
    uint8_t effect, tag;
  };
  const Case cases[] = {
      {2, false, 98, "LANGUAGE.ZQG", 2, 4},
      {1, false, 1, "G-1.ZQG", 3, 6},
      {2, true, 1, "G-1.ZQG", 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    if (c.settingsFile) kktest::WriteDiskFile(scene.dir.Path() / "FIRSTINT.CFG", "x");
    StartupStep = 100;
    PictureName.clear();
    LanguageCount = c.languages;
    ProgramPhase = PhaseLoading;
    Run(&TMenu::StartupFrame, 5000);
    EXPECT_EQ(ProgramPhase, PhaseMenu);
    EXPECT_EQ(CurrentScreen, c.screen);
    EXPECT_EQ(PictureName, c.picture);
    EXPECT_EQ(TransitionState, c.effect);
    EXPECT_EQ(fx.Tag, c.tag);
  }
}

// ---------------------------------------------------------------- exit pictures

TEST_F(Frames, ExitPicturesCountDownWithTheirEffectsAndTimes) {
  ExitPicturesLeft = 3;
  ExitPictureSeconds = 3;
  LastExitPictureSeconds = 5;
  NextExitPictureTime = 1000;
  ShownPicture = {};
  struct Expect {
    const char* picture;
    uint8_t effect, tag;
  };
  const Expect order[] = {{"SPLASH3-0.ZQG", 2, 4}, {"SPLASH2.ZQG", 2, 5}, {"SPLASH1.ZQG", 1, 2}};
  uint32_t t = 1000;
  for (const Expect& e : order) {
    SCOPED_TRACE(e.picture);
    Run(&TMenu::ExitPicturesFrame, t);
    EXPECT_EQ(PictureName, e.picture);
    EXPECT_EQ(TransitionState, e.effect);
    EXPECT_EQ(fx.Tag, e.tag);
    const uint32_t wait = ExitPicturesLeft == 0 ? 5000 : 3000;
    EXPECT_EQ(NextExitPictureTime, t + wait);
    // The transition runs its course; a click meanwhile is discarded.
    Mouse.LeftClicked = 1;
    for (uint32_t dt = 20; TransitionState != 0 && dt < 3000; dt += 20) Run(&TMenu::ExitPicturesFrame, t + dt);
    EXPECT_EQ(Mouse.LeftClicked, 0);
    EXPECT_EQ(TransitionState, 0);
    // The picture stays until its time is up.
    auto waiting = Run(&TMenu::ExitPicturesFrame, t + wait - 1);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].picture, e.picture);
    t += wait;
  }
  EXPECT_EQ(QuitRequested, 0);
  Run(&TMenu::ExitPicturesFrame, t);
  EXPECT_EQ(QuitRequested, 1) << "after the last picture's time the program ends";
}

TEST_F(Frames, ExitPictureCountsZeroAndOneAndAClickDuringTheWait) {
  // None: the first frame ends the program.
  ExitPicturesLeft = 0;
  NextExitPictureTime = 100;
  Run(&TMenu::ExitPicturesFrame, 100);
  EXPECT_EQ(QuitRequested, 1);

  // One: SPLASH1 rolls in and stays the last picture's seconds.
  QuitRequested = 0;
  ExitPicturesLeft = 1;
  ExitPictureSeconds = 3;
  LastExitPictureSeconds = 5;
  Run(&TMenu::ExitPicturesFrame, 100);
  EXPECT_EQ(PictureName, "SPLASH1.ZQG");
  EXPECT_EQ(TransitionState, 1);
  EXPECT_EQ(NextExitPictureTime, 5100u);

  // A click while a picture waits starts the next one in that frame.
  ExitPicturesLeft = 2;
  TransitionState = 0;
  NextExitPictureTime = 90000;
  Mouse.LeftClicked = 1;
  Run(&TMenu::ExitPicturesFrame, 6000);
  EXPECT_EQ(PictureName, "SPLASH2.ZQG");
  EXPECT_EQ(ExitPicturesLeft, 1);

  // Staying on the last picture: each frame waits, the program goes on.
  ExitPicturesLeft = 0;
  TransitionState = 0;
  StayAfterExitPictures = 1;
  QuitRequested = 0;
  Run(&TMenu::ExitPicturesFrame, 200000);
  EXPECT_EQ(QuitRequested, 0);
  StayAfterExitPictures = 0;
}

TEST_F(Frames, HeldKeysSkipAnExitPictureFromTheSecondPolledFrameOn) {
  ExitPicturesLeft = 0;
  StayAfterExitPictures = 1;
  NextExitPictureTime = 90000;
  Feed(SDL_SCANCODE_ESCAPE, true);
  Run(&TMenu::ExitPicturesFrame, 1000);  // the press itself
  EXPECT_EQ(NextExitPictureTime, 90000u);
  Run(&TMenu::ExitPicturesFrame, 1020);  // still held
  EXPECT_EQ(NextExitPictureTime, 1020u);
  Feed(SDL_SCANCODE_ESCAPE, false);
  StayAfterExitPictures = 0;
}

// ---------------------------------------------------------------- menu frame and keys

TEST_F(Frames, EscapeGoesToTheQuitPromptFromTheMainMenuAndBackToItFromElsewhere) {
  struct Case {
    uint8_t from, to;
  };
  for (Case c : {Case{1, 99}, Case{99, 1}, Case{6, 1}, Case{49, 1}, Case{98, 98}}) {
    SCOPED_TRACE(int(c.from));
    CurrentScreen = c.from;
    // A running transition to some picture stops; the new screen brings in its own.
    fx.StartTransition("DEFAULT.ZQG", 3, 500, 0, true);
    ClickedLineFont = 1;
    Feed(SDL_SCANCODE_ESCAPE, true);
    Run(&TMenu::MenuFrame, 1000);
    EXPECT_EQ(CurrentScreen, c.to);
    if (c.from != 98) {
      EXPECT_EQ(PreviousScreen, c.from);
      EXPECT_EQ(ClickedLineFont, 0);
      EXPECT_EQ(PictureName, c.to == 99 ? "G-99.ZQG" : "G-1.ZQG");
      EXPECT_EQ(TransitionState, 3);
    }
    // Held: it acted once, at the press.
    Run(&TMenu::MenuFrame, 1020);
    EXPECT_EQ(CurrentScreen, c.to);
    Feed(SDL_SCANCODE_ESCAPE, false);
    Run(&TMenu::MenuFrame, 1040);
  }
}

TEST_F(Frames, ShiftIShowsTheFrameRateWhileShiftIsHeld) {
  Feed(SDL_SCANCODE_I, true);
  menu.PollMenuKeys();
  menu.HandleMenuHotkeys();
  EXPECT_EQ(ShowFps, 0) << "I alone";
  Feed(SDL_SCANCODE_RSHIFT, true);
  menu.PollMenuKeys();
  menu.HandleMenuHotkeys();
  EXPECT_EQ(ShowFps, 1);
  Feed(SDL_SCANCODE_I, false);
  menu.PollMenuKeys();
  menu.HandleMenuHotkeys();
  EXPECT_EQ(ShowFps, 1) << "Shift still held";
  Feed(SDL_SCANCODE_RSHIFT, false);
  menu.PollMenuKeys();
  menu.HandleMenuHotkeys();
  EXPECT_EQ(ShowFps, 0);
}

TEST_F(Frames, TheMenuFrameDrawsByTheStateOfTheTransition) {
  fx.StartTransition("G-1.ZQG", 0, 0, 0, false);
  CurrentScreen = 1;
  CursorTexture = IncomingPicture;  // any picture as the cursor
  scene.AddPicture("CURSOR.ZQP", 32, 4);
  menu.LoadCursor();

  // At rest: the picture, then the cursor.
  auto rest = Run(&TMenu::MenuFrame, 1000);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].picture, "G-1.ZQG");
  EXPECT_EQ(rest[1].picture, "CURSOR.ZQP");

  // A picture transition: only the effect and the cursor; a click waits for its end.
  Mouse.LeftClicked = 1;
  fx.StartTransition("G-2.ZQG", 3, 500, 0, false);
  auto start = Run(&TMenu::MenuFrame, 2000);
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].picture, "G-1.ZQG");
  EXPECT_EQ(Mouse.LeftClicked, 1);
  // Its end starts the overlay fade and shows the new picture at once.
  auto end = Run(&TMenu::MenuFrame, 2500);
  EXPECT_EQ(TransitionState, 4);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(end[0].picture, "G-2.ZQG");
  EXPECT_EQ(Mouse.LeftClicked, 1) << "the click is still latched";

  // The overlay fade: picture, the fading picture over the lines, the cursor.
  Run(&TMenu::MenuFrame, 2520);
  auto fade = Run(&TMenu::MenuFrame, 2620);
  ASSERT_EQ(fade.size(), 3u);
  EXPECT_EQ(fade[0].alpha, 255u);
  EXPECT_EQ(fade[1].picture, "G-2.ZQG");
  EXPECT_LT(fade[1].alpha, 255u);
  EXPECT_EQ(fade[2].picture, "CURSOR.ZQP");
}

TEST_F(Frames, TheMachineChoiceShowsTheMachineThroughItsPictureWithASwayingCamera) {
  TCamera camera;
  TCamera* engineCamera = Camera;
  Camera = &camera;
  fx.StartTransition("G-49.ZQG", 0, 0, 0, false);
  CurrentScreen = 49;
  Machine.PreviewHeight = 35;
  // FrameTick 0: the eye straight in front, 20 units up.
  auto q = Run(&TMenu::MenuFrame, 0);
  EXPECT_FLOAT_EQ(camera.Eye.x, 0);
  EXPECT_FLOAT_EQ(camera.Eye.y, 20);
  EXPECT_FLOAT_EQ(camera.Eye.z, -350);
  EXPECT_FLOAT_EQ(camera.Target.y, 35);
  ASSERT_GE(q.size(), 2u);
  EXPECT_EQ(q[0].picture, "G-49.ZQG");
  EXPECT_EQ(q[0].alpha, 255u);
  EXPECT_EQ(q[1].picture, "G-49.ZQG");
  EXPECT_EQ(q[1].alpha, 170u) << "drawn again over the machine";
  Run(&TMenu::MenuFrame, 1571);  // a quarter turn of the sideways sway
  EXPECT_NEAR(camera.Eye.x, 150, 0.01);
  Camera = engineCamera;
}

TEST_F(Frames, TheCursorSitsAtTheMouseWithItsHotSpotAndColour) {
  scene.AddList("CURSOR.TXT", {"-8", "-8", "$CCFFFF00"});
  menu.LoadCursor();
  EXPECT_EQ(Mouse.CursorColour, 0xCCFFFF00u);
  Mouse.X = 3;
  Mouse.Y = 2;
  auto q = scene.Frame([&] { cursor.Draw(Mouse.HotSpotX, Mouse.HotSpotY, 1.0f, Mouse.CursorColour); });
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].x[0], 0);
  EXPECT_FLOAT_EQ(q[0].y[0], 0);
  EXPECT_FLOAT_EQ(q[0].x[3], 32);
  EXPECT_EQ(q[0].alpha, 204u);
  EXPECT_EQ(q[0].color & 0xFFFFFFu, 0xFFFF00u);
  Mouse.X = 100;
  Mouse.Y = 50;
  q = scene.Frame([&] { cursor.Draw(-8, -8, 1.5f, 0xFFFFFFFFu); });
  EXPECT_FLOAT_EQ(q[0].x[0], 92);
  EXPECT_FLOAT_EQ(q[0].x[3], 92 + 48);

  // A faulty or missing settings file gives the defaults.
  for (const std::vector<std::string>& lines :
       std::vector<std::vector<std::string>>{{"5", "200", "0"}, {"1", "2"}, {"1", "2", "$1FFFFFFFF"}}) {
    scene.AddList("CURSOR.TXT", lines);
    testing::internal::CaptureStderr();
    menu.LoadCursor();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CURSOR.TXT, line"), std::string::npos);
    EXPECT_EQ(Mouse.HotSpotX, 0);
    EXPECT_EQ(Mouse.HotSpotY, 0);
    EXPECT_EQ(Mouse.CursorColour, 0xFFFFFFFFu);
  }
  scene.Remove("CURSOR.TXT");
  scene.Remove("GRAPHICS\\CURSOR.ZQP");
  CursorTexture = {};
  menu.LoadCursor();
  EXPECT_FALSE(CursorTexture.Texture);
  EXPECT_TRUE(scene.Frame([&] { cursor.Draw(0, 0, 1.0f, 0xFFFFFFFFu); }).empty()) << "no cursor picture, no cursor";
}

// ---------------------------------------------------------------- backgrounds and hints

TEST_F(Frames, ScreenBackgroundsByScreenWithForceAndTheOverlayFade) {
  fx.StartTransition("G-2.ZQG", 0, 0, 0, false);
  // The build at the end of loading starts nothing.
  CurrentScreen = 1;
  PreviousScreen = 0;
  HoveredLine = 0;
  text.ShowScreenBackground();
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(PictureName, "G-2.ZQG");

  // Back from a game screen to the machine choice: always the G-49 transition.
  PreviousScreen = 52;
  CurrentScreen = 49;
  text.ShowScreenBackground();
  EXPECT_EQ(PictureName, "G-49.ZQG");
  EXPECT_EQ(TransitionState, 3);

  // Between screens that share a picture the transition runs all the same.
  fx.StartTransition("G-2.ZQG", 0, 0, 0, false);
  PreviousScreen = 2;
  CurrentScreen = 6;
  HoveredLine = 3;
  text.ShowScreenBackground();
  EXPECT_EQ(TransitionState, 3);

  // Rebuilt in place: the overlay fade for a line in font 0, nothing for font 1.
  for (uint8_t font : {0, 1}) {
    TransitionState = 0;
    PreviousScreen = CurrentScreen = 6;
    ClickedLineFont = font;
    text.ShowScreenBackground();
    EXPECT_EQ(TransitionState, font == 0 ? 4 : 0) << int(font);
  }
  // The quit prompt, and the screens without a picture of their own.
  for (auto [screen, picture] : {std::pair{99, "G-99.ZQG"}, {10, "DEFAULT.ZQG"}, {1, "G-1.ZQG"}}) {
    TransitionState = 0;
    PreviousScreen = 2;
    CurrentScreen = static_cast<uint8_t>(screen);
    text.ShowScreenBackground();
    EXPECT_EQ(PictureName, picture);
  }
}

TEST_F(Frames, HintsOfTheHoveredLineInBothLanguages) {
  WindowCaption = "KLIMPERKASTE 3";
  auto hover = [](uint8_t screen, uint8_t line) {
    for (TLine& l : Lines) l.Hovered = 0;
    for (std::string& t : Hints.Text) t.clear();
    CurrentScreen = screen;
    Lines[line].Hovered = 1;
  };
  hover(1, 1);
  text.ShowHints();
  EXPECT_EQ(Hints.Text[3], "START KLIMPERKASTE 3 WITH THE LAST SETUP");
  EXPECT_EQ(Hints.Text[2], "");

  Language = 1;
  hover(1, 5);
  text.ShowHints();
  EXPECT_EQ(Hints.Text[3], "KLIMPERKASTE 3 VERLASSEN UND ZUR\xDC" "CK ZU WINDOWS");

  hover(6, 4);  // two texts: lines 2 and 3
  text.ShowHints();
  EXPECT_EQ(Hints.Text[1], "");
  EXPECT_EQ(Hints.Text[2], "GAMMAWERT (HELLIGKEIT) \xC4" "NDERN");
  EXPECT_EQ(Hints.Text[3], "LINKE MAUSTASTE DUNKLER - RECHTE MAUSTASTE HELLER");

  Language = 0;
  hover(6, 10);  // three texts: lines 1 to 3
  text.ShowHints();
  EXPECT_EQ(Hints.Text[1], "CHANGE THE ANTI ALIASING QUALITY");
  EXPECT_EQ(Hints.Text[3], "BUT THE THE PC BECOMES SLOWER. DEACTIVATE ON OLDER SYSTEMS!");

  hover(6, 6);  // the font line has none
  text.ShowHints();
  for (const std::string& t : Hints.Text) EXPECT_EQ(t, "");

  for (uint8_t reel : {1, 0}) {
    Machine.IsReelMachine = reel;
    hover(49, 20);
    text.ShowHints();
    EXPECT_EQ(Hints.Text[3], reel ? "HISCORE (MONEY / DATE)" : "HISCORE OF COMPETITION (POINTS / DATE)");
  }
  Machine = TMachineState{};

  Language = 2;
  hover(1, 1);
  text.ShowHints();
  EXPECT_EQ(Hints.Text[3], "") << "no text in a third language";
  Language = 0;
}

}  // namespace
