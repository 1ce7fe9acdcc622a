// Line hover and clicks on synthetic mouse states (sounds on the null audio device,
// phases, hints, value stepping, target screens), and what an applied line changes.
#include <gtest/gtest.h>

#include <string>

#include "framework/u_Encrypt.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "support/audio_fixtures.h"
#include "support/menu_fixture.h"

namespace {

// Drives the menu without a window: a test writes the global Mouse state, runs the hover step and
// then the click step, and reads the result from globals such as HoveredLine, Lines and
// CurrentScreen. The hover step comes first because a click acts on the line already marked as
// hovered.
class Clicks : public kktest::MenuBench {
 protected:
  void SetUp() override {
    MenuBench::SetUp();
    // A fixed frame time makes each speed a round step per frame: 650 a second gives 6.5, 850
    // gives 8.5 and 300 gives 3.
    engine_->FrameDelta = 0.01f;
  }
  void TearDown() override {
    // MusicEngine points at a member of this fixture and MainGame at a local of one test, so
    // neither pointer may outlive the test.
    MusicEngine = nullptr;
    MainGame = nullptr;
    MenuBench::TearDown();
  }
  // The menu sounds S0..S2 in slots 2..4, long enough to be still playing when checked.
  void WithSounds() {
    if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
    ASSERT_EQ(sound_.Initialize(nullptr, 8, DMUS_APATH_DYNAMIC_STEREO), plat::S_OK);
    const auto wav = kktest::SineWave(5.0);
    // Sound n plays from slot n + 1, so hover sound 1 is heard in slot 2 and click sound 3 in slot
    // 4.
    for (int slot = 1; slot <= 4; ++slot)
      ASSERT_EQ(sound_.LoadSoundFromStream(wav, static_cast<int>(wav.size()), false, slot), plat::S_OK);
    MusicEngine = &sound_;
  }
  bool Playing(int slot) const { return sound_.IsSoundPlaying(slot); }
  // Called between steps because the five second wave would still be running, and a later check
  // could not tell a new start from the old one.
  void Silence() { sound_.StopSound(0); }
  // Takes the position from the line as it stands, so Build has to run first. Nothing reacts to
  // the new position until Frame is called.
  void Point(int k) {
    Mouse.X = Lines[k].X + 1;
    Mouse.Y = Lines[k].Y + 1;
  }
  void Frame() { menu_.UpdateLineHover(); }
  // Sets both button latches, also to 0, so nothing is left from an earlier click, and lets the
  // menu consume them.
  void Click(bool left, bool right = false) {
    Mouse.LeftClicked = left;
    Mouse.RightClicked = right;
    menu_.HandleLineClick();
  }

  TKXMusicEngine sound_;
};

TEST_F(Clicks, EnteringALinePlaysItsHoverSoundOnceAndFadesTheOthers) {
  WithSounds();
  Build(1);
  Point(2);
  Frame();
  EXPECT_EQ(HoveredLine, 2);
  EXPECT_TRUE(Playing(2)) << "hover sound 1 plays slot 2";
  // The phase rests at 170, and one frame of 0.01 s at 650 a second brings it to 176.5.
  EXPECT_FLOAT_EQ(Lines[2].Phase, 170 + 650 * 0.01f);
  Silence();
  Frame();
  EXPECT_FALSE(Playing(2)) << "staying on a line plays nothing more";
  Point(3);
  Frame();
  EXPECT_EQ(HoveredLine, 3);
  EXPECT_EQ(Lines[2].Hovered, 0);
  // Slot 2 was silenced before the pointer moved, so this can only be a new start.
  EXPECT_TRUE(Playing(2)) << "the next line's hover sound";
  EXPECT_FLOAT_EQ(Lines[2].Phase, 170 + 2 * 6.5f - 6.5f) << "two frames up, one down";

  // The same line with sounds off: nothing plays.
  SoundsOn = 0;
  Silence();
  Point(4);
  Frame();
  EXPECT_EQ(HoveredLine, 4);
  EXPECT_FALSE(Playing(2));
}

TEST_F(Clicks, PulsingLinesFoldTheirPhaseAndPlayNoHoverSound) {
  WithSounds();
  Build(1);
  Lines[2].PulseSpeed = 300;
  // The step is 300 x 0.01 = 3, so 249 becomes 252, past the bound of 250, and the phase restarts
  // at -250. The frame after that reads -247.
  Lines[2].Phase = 249;
  Point(2);
  Frame();
  EXPECT_EQ(HoveredLine, 2);
  EXPECT_FALSE(Playing(2));
  EXPECT_FLOAT_EQ(Lines[2].Phase, -250) << "past PulseMax the phase folds to -PulseMax";
  Frame();
  EXPECT_FLOAT_EQ(Lines[2].Phase, -247);
  Lines[2].Phase = -139;  // below PulseMin in absolute value
  Frame();
  // From the negative side the phase jumps straight to +140 instead of passing through the values
  // near 0. Its magnitude therefore swings between 250 and 140 and never gets darker than the
  // lower bound.
  EXPECT_FLOAT_EQ(Lines[2].Phase, 140);
  Point(3);
  Frame();
  EXPECT_EQ(Lines[2].Hovered, 0);
  // 140 + 3: an ordinary line would step down here, but a pulsing one keeps its own rhythm with or
  // without the pointer.
  EXPECT_FLOAT_EQ(Lines[2].Phase, 143) << "keeps pulsing when left";
}

TEST_F(Clicks, BoxesOverlapToTheHigherLineAndEndBeforeTheTrailingSpacing) {
  Build(1);
  Lines[3].X = Lines[2].X;
  Lines[3].Y = Lines[2].Y;
  Lines[3].Width = Lines[2].Width;
  Lines[3].Height = Lines[2].Height;
  Point(2);
  Frame();
  EXPECT_EQ(HoveredLine, 3);
  EXPECT_EQ(Lines[2].Hovered, 0);

  // Building the screen again undoes the overlap made above.
  Build(1);
  const TLine& l = Lines[1];
  Mouse.Y = l.Y + l.Height;
  // Width counts the spacing after the last glyph too, and the box leaves it out. Both far edges
  // are inclusive: X + Width - Spacing and Y + Height still hit, one pixel more misses.
  Mouse.X = l.X + l.Width - FontTable[l.Font].Spacing;
  Frame();
  EXPECT_EQ(HoveredLine, 1) << "the last pixel of the box";
  Mouse.X += 1;
  Frame();
  EXPECT_EQ(HoveredLine, 0) << "the pixel right of the box";
  // Back to the left edge, so that Y alone can put the pointer outside.
  Mouse.X = l.X;
  Mouse.Y = l.Y + l.Height + 1;
  Frame();
  EXPECT_EQ(HoveredLine, 0) << "the pixel below the box";
}

TEST_F(Clicks, HintsFillOnEntryFadeInAndFadeOut) {
  Build(99);  // all three lines have the hint flag
  ASSERT_EQ(Lines[2].HasHint, 1);
  // Gives the test one line without a hint to move to at the end.
  Lines[1].HasHint = 0;
  Point(2);
  Frame();
  EXPECT_EQ(Hints.OwnerLine, 2);
  EXPECT_FLOAT_EQ(Hints.Alpha, 850 * 0.01f);
  Frame();
  EXPECT_FLOAT_EQ(Hints.Alpha, 2 * 850 * 0.01f);
  Point(3);
  Frame();
  EXPECT_EQ(Hints.OwnerLine, 3);
  EXPECT_FLOAT_EQ(Hints.Alpha, 850 * 0.01f) << "cleared and faded in again from 0";
  Point(1);
  Frame();
  EXPECT_EQ(Hints.OwnerLine, 3) << "a line without a hint keeps the old owner";
  EXPECT_FLOAT_EQ(Hints.Alpha, 0) << "and fades it out";
}

TEST_F(Clicks, OptionValuesStepWrapAndSwap) {
  // A row reads wrap, swap, left, right, from, to. Values run from 1 to ValueCount, so with wrap
  // on a left click at 1 gives 21, and without it the value stays 1. With both buttons down the
  // left one decides.
  struct Case {
    const char* name;
    uint8_t wrap, swap;
    bool left, right;
    uint8_t from, to;
  };
  const Case cases[] = {
      {"left at 1 wraps", 1, 0, true, false, 1, 21},    {"left at 1 stays", 0, 0, true, false, 1, 1},
      {"right at 21 wraps", 1, 0, false, true, 21, 1},  {"right at 21 stays", 0, 0, false, true, 21, 21},
      {"left steps down", 0, 0, true, false, 5, 4},     {"right steps up", 0, 0, false, true, 5, 6},
      {"swapped right steps down", 0, 1, false, true, 5, 4}, {"swapped left steps up", 0, 1, true, false, 5, 6},
      {"both step down", 0, 0, true, true, 5, 4},       {"out of range comes back", 0, 0, false, true, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentScreen = 0;  // a screen whose lines apply nothing
    TLine& l = Lines[1];
    // Clears the whole line so that no field set for the previous case carries over.
    l = TLine{};
    l.Kind = 1;
    l.ValueCount = 21;
    l.Value = c.from;
    l.Wrap = c.wrap;
    l.SwapButtons = c.swap;
    // Set by hand because no hover step runs in this test.
    l.Hovered = 1;
    Click(c.left, c.right);
    EXPECT_EQ(l.Value, c.to);
    // Both latches are consumed even when the value could not move.
    EXPECT_EQ(Mouse.LeftClicked + Mouse.RightClicked, 0);
  }
}

TEST_F(Clicks, LatchesWithoutAHoveredLineAndTheMiddleButton) {
  Build(1);
  Mouse.MiddleClicked = 1;
  menu_.HandleLineClick();
  EXPECT_EQ(Mouse.MiddleClicked, 1) << "a middle click alone is not consumed";
  EXPECT_EQ(CurrentScreen, 1);
  // No line is hovered, yet both latches are cleared, so a click on empty space cannot take effect
  // later on a line the pointer reaches.
  Click(true, true);
  EXPECT_EQ(CurrentScreen, 1);
  EXPECT_EQ(Mouse.LeftClicked + Mouse.RightClicked, 0);
}

TEST_F(Clicks, APushButtonOpensItsTargetWithTheClickSound) {
  WithSounds();
  Build(1);
  Point(3);
  Frame();
  // Stops the hover sound from the frame above before the click is tested.
  Silence();
  Click(true);
  EXPECT_TRUE(Playing(3)) << "click sound 2 plays slot 3";
  EXPECT_EQ(CurrentScreen, 2);
  EXPECT_EQ(PreviousScreen, 1);
  EXPECT_EQ(ClickedLineFont, 0);
  EXPECT_EQ(Lines[3].Text, "SETUP GRAPHICS");
  EXPECT_EQ(Lines[3].Hovered, 1) << "the hover carries over to the new screen";

  // A greyed line only sounds.
  Silence();
  Lines[3].Kind = 2;
  // A different sound number moves the check to slot 4, apart from the first click's slot 3.
  Lines[3].ClickSound = 3;
  Click(true);
  EXPECT_TRUE(Playing(4));
  EXPECT_EQ(CurrentScreen, 2);
}

TEST_F(Clicks, ATargetOnTheSameScreenRebuildsItAndKeepsTheHints) {
  Build(49);
  Point(3);
  Frame();
  ASSERT_EQ(HoveredLine, 3);
  // A marker that a refill of the hints during the rebuild would overwrite.
  Hints.Text[1] = "KEPT";
  Click(false, true);
  EXPECT_EQ(MachineIndex, 1);
  EXPECT_EQ(CurrentScreen, 49);
  EXPECT_EQ(Lines[3].Text, "CHANGE MACHINE: M4 DISC 3");
  EXPECT_EQ(Hints.Text[1], "KEPT");
  Click(false, true);
  EXPECT_EQ(MachineIndex, 0) << "the machine line wraps";
}

// ---------------------------------------------------------------- applied lines

class Apply : public Clicks {
 protected:
  // Applies a value directly, with no hover, click or stepping. The screen is not built, so apart
  // from Value the line may still hold whatever was there before; the screen and line numbers
  // select the action.
  void On(uint8_t screen, uint8_t line, uint8_t value) {
    CurrentScreen = screen;
    Lines[line].Value = value;
    text_.ApplyLine(line);
  }
};

TEST_F(Apply, GraphicsSettings) {
  On(6, 4, 8);
  // Value 8 stands for gamma -3, and the engine receives -3 x 18 = -54.
  EXPECT_EQ(Gamma, -3);
  EXPECT_EQ(engine_->Brightness, -54);
  // Option values count from 1 and the stored settings from 0, so value 2 stores 1 in the three
  // checks that follow.
  On(6, 3, 2);
  EXPECT_EQ(DisplayModeIndex, 1);
  On(6, 7, 2);
  EXPECT_EQ(ObjectDetail, 1);
  On(6, 8, 2);
  EXPECT_EQ(TextureQuality, 1);

  AntiAlias.Level = 4;
  TextureQuality = 1;
  // This is the line that opens the graphics settings. Applying it copies the current level and
  // texture quality, so that later choices can be compared with the state on entry.
  On(2, 3, 1);
  EXPECT_EQ(AntiAlias.PendingLevel, 4);
  EXPECT_EQ(TextureQualityAtEntry, 1);
}

// The font option takes a font only when it loads. This folder holds no font pictures, so
// the second font fails: the font in use stays, the rebuilt screen names it and the
// settings file stores it as line 9 (a failed index there would end the next start).
TEST_F(Apply, AFontThatFailsToLoadKeepsTheFontInUse) {
  StartupStep = 101;
  Build(6);
  ASSERT_EQ(Lines[6].Text, "FONT: DEJAVU");
  // Value 2 asks for font index 1.
  On(6, 6, 2);
  EXPECT_EQ(FontIndex, 0);
  Build(6, false);
  EXPECT_EQ(Lines[6].Text, "FONT: DEJAVU");
  EXPECT_EQ(Lines[6].Value, 1);
  menu_.WriteSettingsFile();
  StartupStep = 0;
  plat::StringList stored;
  // Reads the file back with the same seed to see what was really stored, not what the globals
  // say.
  TEncrypt().LoadList("FIRSTINT.CFG", 1, stored, BaseSeed, false, true);
  ASSERT_EQ(stored.Count(), 14);
  EXPECT_EQ(stored[9], "0");
}

TEST_F(Apply, AntiAliasingStepsThroughTheSupportedLevels) {
  struct Case {
    bool left;
    uint8_t from, to;
  };
  // Levels 2 and 4 of the full-screen row; then also 16.
  DisplayModeIndex = 1;
  // Left walks the ring 0, 2, 4, 0 and right walks it backwards, 0, 4, 2, 0, passing over the
  // levels that are not supported.
  for (const Case& c : {Case{true, 0, 2}, Case{true, 2, 4}, Case{true, 4, 0}, Case{false, 2, 0}, Case{false, 0, 4},
                        Case{false, 4, 2}}) {
    AntiAlias.PendingLevel = c.from;
    // ApplyLine takes the direction from this latch, so it is set before the line is applied. A
    // clear latch counts as a right click.
    Mouse.LeftClicked = c.left;
    On(6, 10, 1);
    EXPECT_EQ(AntiAlias.PendingLevel, c.to) << (c.left ? "left from " : "right from ") << int(c.from);
  }
  AntiAlias.Supported[0][16] = 1;
  AntiAlias.PendingLevel = 16;
  Mouse.LeftClicked = 1;
  On(6, 10, 1);
  EXPECT_EQ(AntiAlias.PendingLevel, 1) << "wrapping up from 16 lands on 1";
  std::string s;
  // Asking for the text also changes state: a pending level of 1 is shown as OFF and stored as 0.
  text_.GetValueText(15, s);
  EXPECT_EQ(s, "OFF");
  EXPECT_EQ(AntiAlias.PendingLevel, 0);
}

TEST_F(Apply, SoundAndSystemSettings) {
  // Value 1 is on and 2 is off here, while value 1 of the hints option further down is off.
  On(7, 3, 2);
  EXPECT_EQ(SoundsOn, 0);
  On(7, 3, 1);
  EXPECT_EQ(SoundsOn, 1);
  On(7, 5, 10);
  EXPECT_EQ(MusicVolume, 9);
  MusicMode = 0;
  // Value 3 stores mode 2: mode 0 is off, 1 is random and fixed tracks begin at 2.
  On(7, 4, 3);
  EXPECT_EQ(MusicMode, 2) << "off becomes the first track";
  On(7, 4, 1);
  EXPECT_EQ(MusicMode, 0);

  // Leaving the screen brings the music in line with the mode.
  MusicMode = 1;
  MusicTrack = 0;
  On(7, 1, 1);
  EXPECT_EQ(MusicTrack, 1) << "random mode draws its track in the next music update";
  MusicMode = 0;
  // The screen has two lines that leave it, and each has to update the music. With the mode off
  // the track goes to 0.
  On(7, 2, 1);
  EXPECT_EQ(MusicTrack, 0);

  On(8, 3, 2);
  EXPECT_EQ(Language, 1);
  HintsOn = 1;
  On(8, 4, 1);
  EXPECT_EQ(HintsOn, 0);
  On(98, 1, 1);
  EXPECT_EQ(Language, 0);
}

TEST_F(Apply, InformationPagesAndExit) {
  Build(3);
  // A page left over from another text, which opening a new one must set back to 0.
  InfoPage = 4;
  On(3, 3, 1);
  EXPECT_EQ(InfoFile, 11);
  EXPECT_EQ(InfoPage, 0);
  On(11, 4, 1);
  On(11, 4, 1);
  EXPECT_EQ(InfoPage, 2);
  On(11, 3, 1);
  EXPECT_EQ(InfoPage, 1);

  ExitPicturesLeft = 0;
  On(99, 2, 1);
  EXPECT_EQ(QuitRequested, 1);
  QuitRequested = 0;
  // With pictures left, the exit line changes the phase instead of quitting. The next picture time
  // equals the current tick, so the first picture is due at once, and the music track is set to 0.
  ExitPicturesLeft = 3;
  FrameTick = 1234;
  MusicTrack = 2;
  On(99, 2, 1);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(ProgramPhase, PhaseExitPictures);
  EXPECT_EQ(NextExitPictureTime, 1234u);
  EXPECT_EQ(MusicTrack, 0);
  // These globals outlive the test, so they are put back for the next one.
  ExitPicturesLeft = 0;
  ProgramPhase = PhaseMenu;
}

TEST_F(Apply, MachineChoiceStartsTheCompetition) {
  std::string title;
  MachineIndex = 1;
  text_.GetValueText(102, title);
  On(49, 3, 1);
  EXPECT_EQ(MachineIndex, 0);
  MachineIndex = 1;
  CompetitionMode = 1;
  CompetitionPoints = 9;
  On(49, 2, 1);
  EXPECT_EQ(CompetitionMode, 0);
  EXPECT_EQ(CompetitionPoints, 0);

  Machine.LampState[3] = 1;
  Machine.SpecialLamps[39] = 1;
  Machine.SpecialGames = Machine.SpecialGamesTarget = 5;
  Machine.CostPerGame = 20;
  On(49, 19, 1);
  EXPECT_EQ(CompetitionMode, 1);
  EXPECT_EQ(CompetitionRunning, 1);
  EXPECT_EQ(StartTextShown, 1);
  EXPECT_EQ(Machine.Credit, 500);
  EXPECT_EQ(Machine.CreditTarget, 500);
  EXPECT_EQ(Machine.LampState[3] + Machine.SpecialLamps[39] + Machine.SpecialGames + Machine.SpecialGamesTarget, 0);
  CompetitionMode = CompetitionRunning = StartTextShown = 0;

  ProgramPhase = PhaseLikelihood;
  On(51, 7, 1);
  EXPECT_EQ(ProgramPhase, PhaseMenu);
}

TEST_F(Apply, LeavingTheSimulationReadsTheMachineStateAgain) {
  TMainGame game;
  MainGame = &game;
  std::string title;
  MachineIndex = 1;
  text_.GetValueText(102, title);
  Machine.Credit = Machine.CreditTarget = 1200;
  // With false the state is written out. The credit of 1200 stored here is the value that has to
  // come back.
  game.MachineStateFile(false);

  Machine.Credit = Machine.CreditTarget = 3;  // what the simulation did
  Machine.ReelRunning[1] = 1;
  Machine.GameOver = 1;
  Machine.SpecialGamesToAdd = 4;
  ProgramPhase = PhaseSimulation;
  // Leaving the simulation drops the hover, unlike a change from one menu screen to the next.
  HoveredLine = 1;
  On(55, 1, 1);
  EXPECT_EQ(Machine.Credit, 1200);
  EXPECT_EQ(Machine.ReelRunning[1] + Machine.GameOver + Machine.SpecialGamesToAdd, 0);
  EXPECT_EQ(ProgramPhase, PhaseMenu);
  EXPECT_EQ(HoveredLine, 0);
}

}  // namespace
