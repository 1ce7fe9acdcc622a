// The screen catalogue: every screen in both languages with its texts, kinds, targets
// and placed positions at two screen sizes, the preset values and side effects, and
// the conditional lines (third language, one machine, no sound device, small
// textures, reel machines, the forced-result marker, the competition text).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/u_CheckSystem.h"
#include "support/menu_fixture.h"

namespace {

// Compares the lines that the menu builds for each screen with a table of expected texts, kinds,
// targets and positions, and then checks values, greyed lines and side effects in smaller tests.
// Cases supplies the table; the catalogue test resets the bench, sets size and language, lets the
// case prepare its globals and builds the screen, then reads the global Lines array. The other
// tests follow the same pattern by hand. Globals must be set before Build, because texts, kinds
// and places are worked out there, and a later change shows only after another Build.
struct Row {
  uint8_t k;
  std::string en, de;
  uint8_t kind, target;
  int y;       // design pixels
  char align;  // the placement character of the line's code
};

struct ScreenCase {
  const char* name;
  uint8_t screen;
  // Runs after the bench is reset and before the screen is built, so it can override a default
  // such as the chosen machine without affecting the next case.
  std::function<void()> prepare;
  std::vector<Row> rows;  // every line not listed is empty and of kind 0
};

// The texts hold one byte for each character, \xDC being the capital U umlaut. The literal is
// split after the escape because a hex escape takes in every hex digit that follows, and the C of
// "CK" is one.
const std::string kBackMain[2] = {"BACK TO MAIN MENU", "ZUR\xDC" "CK ZUM HAUPTMEN\xDC"};

Row Back(uint8_t k, uint8_t target, int y) { return {k, "BACK", "ZUR\xDC" "CK", 1, target, y, '-'}; }
Row BackMain(int y) { return {1, kBackMain[0], kBackMain[1], 1, 1, y, '-'}; }
// For plain text lines: kind 3, no target, and by the sound checks below neither a hover nor a
// click sound.
Row Text3(uint8_t k, std::string en, std::string de, int y, char align = '-') {
  return {k, std::move(en), std::move(de), 3, 0, y, align};
}

// The expected values belong to the bench's default state plus what prepare changes. A new default
// in the bench, such as another first machine or track list, changes texts here as well. The table
// is built afresh at each call, so callers may alter their copy.
std::vector<ScreenCase> Cases() {
  std::vector<ScreenCase> c;
  c.push_back({"main menu", 1, [] {},
               {{1, "START \"M1 REEL 3\"", "STARTE \"M1 REEL 3\"", 1, 50, 200, '-'},
                {2, "CHOOSE SLOTMACHINE", "SPIELAUTOMAT W\xC4" "HLEN", 1, 49, 260, '-'},
                {3, "SETUP", "EINSTELLUNGEN", 1, 2, 320, '-'},
                {4, "INFO", "INFOS", 1, 3, 380, '-'},
                {5, "EXIT TO WINDOWS", "ZUR\xDC" "CK ZU WINDOWS", 1, 99, 440, '-'}}});
  c.push_back({"setup menu", 2, [] {},
               {BackMain(80),
                {3, "SETUP GRAPHICS", "GRAFIK-EINSTELLUNGEN", 1, 6, 240, '-'},
                {4, "SETUP SOUND", "SOUND-EINSTELLUNGEN", 1, 7, 300, '-'},
                {5, "SETUP SYSTEM", "SYSTEM-EINSTELLUNGEN", 1, 8, 360, '-'}}});
  c.push_back({"information menu", 3, [] {},
               {BackMain(80),
                {2, "PROGRAM-INFOS", "PROGRAMMINFOS", 1, 10, 240, '-'},
                {3, "MANUAL", "ANLEITUNG", 1, 11, 300, '-'},
                {4, "CREDITS", "CREDITS", 1, 12, 360, '-'}}});
  c.push_back({"graphics settings", 6, [] {},
               {BackMain(80),
                Back(2, 2, 450),
                {3, "SCREEN: WINDOW 800 X 600", "BILDSCHIRM: WINDOW 800 X 600", 1, 6, 170, '-'},
                {4, "GAMMA-VALUE: 0", "GAMMA-WERT: 0", 1, 6, 210, '-'},
                {6, "FONT: DEJAVU", "FONT: DEJAVU", 1, 6, 290, '-'},
                {7, "OBJECT-DETAILS: HIGH", "OBJEKT-DETAILS: HOCH", 1, 6, 330, '-'},
                {8, "QUAIULTY OF TEXTURES: HIGH", "QUALIT\xC4" "T DER TEXTUREN: HOCH", 1, 6, 370, '-'},
                {10, "ANTI ALIASING: OFF", "ANTI-ALIASING: AUS", 1, 6, 410, '-'}}});
  // The volume shown is not the stored number: setting 0 reads as 2 and, in the preset test below,
  // 49 as 100.
  c.push_back({"sound settings", 7, [] {},
               {BackMain(80),
                Back(2, 2, 480),
                {3, "SOUND: ON", "SOUND: AN", 1, 7, 200, '-'},
                {4, "BACKGROUND SOUND: OFF", "HINTERGRUND: AUS", 1, 7, 240, '-'},
                {5, "VOLUME BACKGROUND: 2", "LAUTST\xC4" "RKE HINTERGRUND: 2", 1, 7, 280, '-'}}});
  c.push_back({"system settings", 8, [] {},
               {BackMain(80),
                Back(2, 2, 480),
                {3, "LANGUAGE: ENGLISH", "SPRACHE: DEUTSCH", 1, 8, 200, '-'},
                {4, "SHOW HINTS: ON", "HILFETEXTE: AN", 1, 8, 240, '-'}}});
  std::vector<Row> machineRows = {BackMain(40), {2, "START GAME", "SPIEL STARTEN", 1, 50, 520, '-'},
                                  {3, "CHANGE MACHINE: M4 DISC 3", "AUTOMAT WECHSELN: M4 DISC 3", 1, 49, 137, '-'},
                                  {17, "CALCULATIONS OF LIKELIHOOD", "WAHRSCHEINLICHKEITSBERECHNUNGEN", 1, 51, 174, '-'},
                                  {18, "SIMULATION OF 1000 GAMES", "SIMULATION VON 1000 SPIELEN", 1, 55, 211, '-'},
                                  {19, "START COMPETITION", "TURNIER STARTEN", 1, 50, 435, '-'},
                                  Text3(20, "HISCORE: ", "HISCORE: ", 480)};
  const int emptyY[] = {255, 274, 293, 312, 331, 350, 369, 388, 407};
  for (uint8_t k = 4; k <= 12; ++k) machineRows.push_back(Text3(k, "", "", emptyY[k - 4]));
  c.push_back({"machine choice, money machine", 49, [] { MachineIndex = 1; }, machineRows});
  std::vector<Row> reelRows = {BackMain(40), {2, "START GAME", "SPIEL STARTEN", 1, 50, 500, '-'},
                               {3, "CHANGE MACHINE: M1 REEL 3", "AUTOMAT WECHSELN: M1 REEL 3", 1, 49, 137, '-'},
                               Text3(17, "", "", 174), Text3(18, "", "", 211), Text3(20, "HISCORE: ", "HISCORE: ", 545)};
  for (uint8_t k = 4; k <= 12; ++k) reelRows.push_back(Text3(k, "", "", emptyY[k - 4]));
  c.push_back({"machine choice, reel machine", 49, [] {}, reelRows});
  c.push_back({"play, money machine", 50, [] {},
               {Text3(1, "F1-F5: THROW MONEY IN", "F1-F5: GELD EINWERFEN", 360),
                Text3(2, "SPACE: PRESS START / STOP BUTTONS", "SPACE: START / STOP-TASTEN DR\xDC" "CKEN", 390),
                Text3(3, "F12: PAY OUT MONEY", "F12: GELD AUSBEZAHLEN", 420),
                Text3(4, "CURSORKEYS: ROTATE CAMERA", "CURSORTASTEN: KAMERA ROTIEREN", 450),
                Text3(5, "PAGE UP / DOWN: ZOOM CAMERA", "BILD HOCH / RUNTER: KAMERA ZOOMEN", 480),
                Text3(6, "F9: RESET CAMERA", "F9: KAMERA ZUR\xDC" "CKSETZEN", 510),
                Text3(7, "ESC: RETURN TO MAIN MENU", "ESC: ZUR\xDC" "CK ZUM MEN\xDC", 540)}});
  c.push_back({"play, competition start text", 50, [] { CompetitionMode = 1, StartTextShown = 1; },
               {Text3(1, " AT THE BEGINNING OF THIS GAME ", " ZU BEGINN DES SPIELS BEFINDET SICH", 10, 'A'),
                Text3(2, " YOU WILL HAVE A SPECIAL AMOUNT", " BEREITS EIN BESTIMMTER GELDBETRAG", 30, 'A'),
                Text3(3, " OF MONEY WHICH IS ALREADY IN", " IM SPIELAUTOMATEN. SIE K\xD6" "NNEN KEIN", 50, 'A'),
                Text3(4, " THE SLOTMACHINE. YOU CANNOT THROW", " WEITERES GELD MEHR EINWERFEN!", 70, 'A'),
                Text3(5, " IN ANY MONEY! TRY TO WIN AS ", " VERSUCHEN SIE, SOVIEL GELD WIE", 90, 'A'),
                Text3(6, " MUCH MONEY AS POSSIBLE TO", " M\xD6" "GLICH ZU GEWINNEN, UM IHRE PUNKE", 110, 'A'),
                Text3(7, " INCREASE YOUR SCORE. IF YOU PAY", " ZU ERH\xD6" "HEN. SOBALD SIE SICH DAS GELD", 130, 'A'),
                Text3(8, " OUT THE MONEY THE GAME ENDS.", " AUSBEZAHLEN LASSEN, ENDET DAS SPIEL.", 150, 'A'),
                Text3(9, " >> PRESS SPACE TO START GAME <<", " >> DR\xDC" "CKEN SIE NUN DIE LEERTASTE <<", 180, 'A')}});
  // The running competition has blanks, not empty strings, in the first three lines, at the
  // heights the start text uses.
  const std::string spaces(31, ' ');
  c.push_back({"play, competition running", 50, [] { CompetitionMode = 1, StartTextShown = 0; },
               {Text3(1, spaces, spaces, 10, 'A'), Text3(2, spaces, spaces, 30, 'A'), Text3(3, spaces, spaces, 50, 'A')}});
  c.push_back({"likelihood set-up", 51, [] {},
               {{1, "START CALCULATIONS", "BERECHNUNGEN STARTEN", 1, 52, 460, '-'},
                Text3(2, "CLICK ONTO THE DISKS / CYLINDERS", "KLICKEN SIE MIT DER MAUSTASTE AUF DIE", 300),
                Text3(3, "TO CHANGE THEIR POSITIONS.", "SCHEIBEN / WALZEN, UM DEREN STELLUNG", 325),
                Text3(4, "", "ZU VER\xC4" "NDERN.", 350),
                Text3(5, "MOMENTARY PROFIT:", "MOMENTANER GEWINN:", 375),
                Text3(6, "XXXXXX-XX-XXX", "XXXXXX-XX-XXX", 400),
                Back(7, 49, 500)}});
  std::vector<Row> runRows = {{1, "STOP CALCULATIONS", "BERECHNUNGEN BEENDEN", 1, 51, 550, '-'},
                              Text3(2, "CALCULATIONS IN PROGRESS...", "BERECHNUNGEN IM GANGE...", 80)};
  const std::string pad(14, ' ');
  for (int n = 1; n <= 10; ++n)
    runRows.push_back(Text3(static_cast<uint8_t>(2 + n), "RESULT " + std::to_string(n) + ":" + pad,
                            "ERGEBNIS " + std::to_string(n) + ":" + pad, 120 + 20 * n));
  runRows.push_back(Text3(13, "RESULT ALL IN ONE:" + pad, "ERGEBNIS GESAMT:" + pad, 360));
  // The target is the running screen itself: building 52 again clears the counters, as the phase
  // test below shows.
  runRows.push_back({14, "RESTART CALCULATIONS", "BERECHNUNGEN NEU STARTEN", 1, 52, 510, '-'});
  c.push_back({"likelihood running", 52, [] {}, runRows});
  c.push_back({"simulation", 55, [] {},
               {Back(1, 49, 520),
                {2, "", "", 1, 0, 20, '-'},
                Text3(3, "GAME NO: 0     ", "SPIEL NR: 0     ", 200),
                Text3(4, "WON MONEY: 0            ", "GEWONNENES GELD: 0            ", 240)}});
  // Both columns are the same because this screen does not depend on the current language.
  c.push_back({"language choice", 98, [] {},
               {{1, "ENGLISH", "ENGLISH", 1, 1, 200, '-'},
                {2, "DEUTSCH", "DEUTSCH", 1, 1, 240, '-'},
                {10, "CHOOSE LANGUAGE / W\xC4" "HLE SPRACHE:", "CHOOSE LANGUAGE / W\xC4" "HLE SPRACHE:", 3, 41, 30, '-'}}});
  // D and d mirror each other: YES starts three of 26 columns from the left edge, NO ends three
  // columns from the right one.
  c.push_back({"exit prompt", 99, [] {},
               {Text3(1, "ARE YOU SURE?", "SIND SIE SICHER?", 320),
                {2, "YES", "JA", 1, 0, 380, 'D'},
                {3, "NO", "NEIN", 1, 1, 380, 'd'}}});
  return c;
}

// A bare cast would cut the fraction off; rounding first keeps a value such as 217.6 at 218.
int RoundI(double x) { return static_cast<int>(plat::Round(x)); }

// A capital gives the left edge in 26ths of the screen, a small letter the right edge counted from
// the right, and any other character centres the line. At width 1024, D gives 1024 / 26 * 3 =
// 118.15, so X is 118, and d gives 1024 - 118 - Width. Width is the one the menu measured, so the
// check holds for whatever font is loaded.
int ExpectedX(char align, int W, int Width) {
  if (align >= 'A' && align <= 'Z') return RoundI(W / 26.0 * (align - 'A'));
  if (align >= 'a' && align <= 'z') return W - RoundI(W / 26.0 * (align - 'a')) - Width;
  return RoundI((W - Width) / 2.0);
}

class Screens : public kktest::MenuBench {};

TEST_F(Screens, EveryScreenInBothLanguagesAtTwoSizes) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{800, 600}, Size{1024, 768}}) {
    for (uint8_t language = 0; language <= 1; ++language) {
      for (const ScreenCase& sc : Cases()) {
        SCOPED_TRACE(std::string(sc.name) + ", language " + std::to_string(language) + ", " +
                     std::to_string(size.w));
        // The fixture is taken down and set up by hand so that no case inherits globals from the
        // one before. The order keeps the calls paired, as the framework has already made the
        // first SetUp and will make the last TearDown.
        TearDown();
        SetUp();
        // Size and language come before Build, which uses both for the places and texts.
        Screen(size.w, size.h);
        Language = language;
        sc.prepare();
        Build(sc.screen);
        // Lines count from 1 to 25, so entry 0 stays unused.
        std::vector<bool> listed(26, false);
        for (const Row& r : sc.rows) {
          SCOPED_TRACE("line " + std::to_string(r.k));
          listed[r.k] = true;
          const TLine& l = Lines[r.k];
          EXPECT_EQ(l.Text, language == 0 ? r.en : r.de);
          EXPECT_EQ(l.Kind, r.kind);
          EXPECT_EQ(l.TargetScreen, r.target);
          // Heights are scaled from a 600 pixel design: 170 becomes 170 * 768 / 600 = 217.6,
          // rounded to 218.
          EXPECT_EQ(l.Y, RoundI(r.y * size.h / 600.0));
          EXPECT_EQ(l.X, ExpectedX(r.align, size.w, l.Width));
          EXPECT_EQ(l.TextLength, static_cast<int32_t>(l.Text.size()));
          // Sounds by kind, and every line starts at its ramp's lower bound.
          const uint8_t hover = l.Kind == 1 ? 1 : 0;
          // A greyed line, kind 2, still answers a click, with sound 3, but gives no hover sound.
          const uint8_t click = l.Kind == 1 ? 2 : l.Kind == 2 ? 3 : 0;
          EXPECT_EQ(l.HoverSound, hover);
          EXPECT_EQ(l.ClickSound, click);
          EXPECT_EQ(l.LeaveSound, 0);
          EXPECT_EQ(l.Phase, ColourRamps[l.ColourRamp].MinPhase);
        }
        for (int k = 1; k <= 25; ++k)
          if (!listed[k]) {
            // Catches lines that a screen sets beyond its table.
            EXPECT_EQ(Lines[k].Kind, 0) << "line " << k;
            EXPECT_TRUE(Lines[k].Text.empty() || Lines[k].Kind == 0) << "line " << k;
          }
      }
    }
  }
}

TEST_F(Screens, OptionScreensPresetTheirValues) {
  // Values count from 1, so the 21 gamma steps put 0 in the middle at 11, and -3 lands on 11 - 3 =
  // 8.
  Gamma = -3;
  DisplayModeIndex = 1;
  FontIndex = 1;
  Build(6);
  EXPECT_EQ(Lines[3].Text, "SCREEN: 32 BIT 1024 X 768");
  EXPECT_EQ(Lines[3].ValueCount, 3);
  // The value is the mode index plus one; the window, index 0, is the first choice.
  EXPECT_EQ(Lines[3].Value, 2);
  EXPECT_EQ(Lines[3].Wrap, 1);
  EXPECT_EQ(Lines[4].Text, "GAMMA-VALUE: -3");
  EXPECT_EQ(Lines[4].ValueCount, 21);
  EXPECT_EQ(Lines[4].Value, 8);
  EXPECT_EQ(Lines[6].Text, "FONT: DEJAVUC");
  EXPECT_EQ(Lines[6].ValueCount, 2);
  EXPECT_EQ(Lines[6].Value, 2);
  EXPECT_EQ(Lines[8].Wrap, 1);
  EXPECT_EQ(Lines[10].ValueCount, 1) << "anti-aliasing is a push button";

  // On is the first value and off the second, so a cleared flag gives 2. The hint line below
  // follows the same order.
  SoundsOn = 0;
  // Mode 0 is off and takes value 1, so mode 2 is value 3. It already names a track, because mode
  // 1 is the random draw.
  MusicMode = 2;
  // 49 is the top of the 50 steps: value 49 + 1 = 50, shown as 50 * 2 = 100.
  MusicVolume = 49;
  Build(7);
  EXPECT_EQ(Lines[3].Text, "SOUND: OFF");
  EXPECT_EQ(Lines[3].Value, 2);
  EXPECT_EQ(Lines[4].Text, "BACKGROUND SOUND: NIGHT SHIFT");
  EXPECT_EQ(Lines[4].ValueCount, 4);
  EXPECT_EQ(Lines[4].Value, 3);
  EXPECT_EQ(Lines[4].Wrap, 1);
  EXPECT_EQ(Lines[5].Text, "VOLUME BACKGROUND: 100");
  EXPECT_EQ(Lines[5].ValueCount, 50);
  EXPECT_EQ(Lines[5].Value, 50);

  Language = 1;
  HintsOn = 0;
  Build(8);
  EXPECT_EQ(Lines[3].ValueCount, 2);
  EXPECT_EQ(Lines[3].Value, 2);
  EXPECT_EQ(Lines[4].Text, "HILFETEXTE: AUS");
  EXPECT_EQ(Lines[3].Wrap + Lines[4].Wrap, 2);
}

TEST_F(Screens, GraphicsLinesCloseUpAndAntiAliasingGreysWithoutSupport) {
  struct Case {
    const char* name;
    uint8_t fonts, details, textures;
    uint16_t maxTexture;
    // The anti-aliasing line moves up 40 pixels for each missing line above it: 410 with all
    // three, 370 without textures, and 410 - 3 * 40 = 290 without fonts, details and textures.
    int aaY;
    uint8_t textureKind;
  };
  // The second case still has two texture levels, so it is the 512 pixel limit that takes the line
  // away. In the third a font count of 1 is enough to drop the font line, as there is nothing to
  // choose.
  for (const Case& c : {Case{"all", 2, 2, 2, 1024, 410, 1}, Case{"512 textures", 2, 2, 2, 512, 370, 0},
                        Case{"none", 1, 0, 0, 1024, 290, 0}}) {
    SCOPED_TRACE(c.name);
    FontCount = c.fonts;
    DetailLevelCount = c.details;
    TextureLevelCount = c.textures;
    MaxTextureWidth = c.maxTexture;
    Build(6);
    EXPECT_EQ(Lines[10].Y, c.aaY);
    EXPECT_EQ(Lines[8].Kind, c.textureKind);
  }
  // Windowed mode without windowed support greys the line; full screen still has it.
  AntiAlias.Supported[1][1] = 0;
  Build(6);
  EXPECT_EQ(Lines[10].Kind, 2);
  EXPECT_EQ(Lines[10].ClickSound, 3);
  // Nothing but the display mode changes here, so the line's return to kind 1 shows that support
  // is looked up for the chosen mode.
  DisplayModeIndex = 1;
  Build(6);
  EXPECT_EQ(Lines[10].Kind, 1);
}

TEST_F(Screens, ConditionalLines) {
  // A third language writes no screen texts; the kinds stay.
  Language = 2;
  Build(1);
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(Lines[k].Text.empty()) << k;
  EXPECT_EQ(Lines[1].Kind, 1);
  Build(49);
  // The hiscore label and the names on the language screen do not depend on the language, so they
  // appear even for a third one.
  EXPECT_EQ(Lines[20].Text, "HISCORE: ");
  EXPECT_TRUE(Lines[2].Text.empty());
  Build(98);
  EXPECT_EQ(Lines[2].Text, "DEUTSCH");
  // The checks that follow expect English texts again.
  Language = 0;

  // One machine: CHANGE MACHINE is shown but cannot be changed.
  machines_.Clear();
  // The shown name comes from the file name: the extension goes and blanks part letters from
  // digits, so M4DISC3.txt reads M4 DISC 3.
  machines_.Add("M4DISC3.txt");
  // The index has to fit the shortened list before the screen is built.
  MachineIndex = 0;
  Build(49);
  EXPECT_EQ(Lines[3].Kind, 2);
  EXPECT_EQ(Lines[3].ValueCount, 1);
  EXPECT_EQ(Lines[3].Text, "CHANGE MACHINE: M4 DISC 3");

  // One language: no language line.
  LanguageCount = 1;
  Build(8);
  EXPECT_EQ(Lines[3].Kind, 0);
  EXPECT_TRUE(Lines[3].Text.empty());

  // No sound device: the three sound lines are greyed.
  SoundDevicePresent = 0;
  Build(7);
  for (int k = 3; k <= 5; ++k) {
    EXPECT_EQ(Lines[k].Kind, 2) << k;
    // Greyed lines change colour ramp as well as kind, so both have to be kept in step.
    EXPECT_EQ(Lines[k].ColourRamp, 2) << k;
    EXPECT_EQ(Lines[k].ClickSound, 3) << k;
  }
  // This test leaves SoundsOn alone, and the catalogue shows ON for the same default: the missing
  // device overrides the setting in the text.
  EXPECT_EQ(Lines[3].Text, "SOUND: OFF");
}

TEST_F(Screens, ForcedResultMarkerCountsTheForcedGames) {
  plat::StringList forced;
  // Ten entries are shown as 6, so the marker is not the plain length of the list.
  for (int i = 0; i < 10; ++i) forced.Add("1");
  Machine.ForcedActive = 1;
  Machine.ForcedResults = &forced;
  Build(1);
  EXPECT_EQ(Lines[1].Text, "START \"M1 REEL 3\" /C: 6");
  Machine.ForcedActive = 1;  // the machine file read by the screen leaves the list alone
  Machine.ForcedResults = &forced;
  Build(49);
  EXPECT_EQ(Lines[3].Text, "CHANGE MACHINE: M1 REEL 3 /C: 6");
  // The list is a local of this test; the global pointer must be cleared before it goes out of
  // scope.
  Machine.ForcedResults = nullptr;
}

TEST_F(Screens, EnteringScreensSwitchesPhasesAndResetsCounters) {
  // Cleared first, so the colour found afterwards must have been set by Build.
  Mouse.CursorColour = 0;
  Build(1);
  EXPECT_EQ(Mouse.CursorColour, 0xCCFF00FFu);
  Build(99);
  EXPECT_EQ(Mouse.CursorColour, 0xCCFFFF00u);

  Build(50);
  EXPECT_EQ(ProgramPhase, PhasePlay);
  // Set beforehand to show that the set-up screen stops a calculation still marked as running.
  Likelihood.Running = 1;
  Build(51);
  EXPECT_EQ(ProgramPhase, PhaseLikelihood);
  EXPECT_EQ(Likelihood.Running, 0);
  // The counters are filled with non-zero values so that the zeros below prove the reset done on
  // entering screen 52.
  Likelihood.SpinsPerRound[9] = 7;
  Likelihood.Round = 4;
  Likelihood.SampleCode = 3;
  Build(52);
  EXPECT_EQ(ProgramPhase, PhaseLikelihood);
  EXPECT_EQ(Likelihood.Running, 1);
  EXPECT_EQ(Likelihood.SpinsPerRound[9], 0);
  EXPECT_EQ(Likelihood.Round, 0);
  EXPECT_EQ(Likelihood.SampleCode, 0);
  SimulationWon = 500;
  SimulationGames = 12;
  Build(55);
  EXPECT_EQ(ProgramPhase, PhaseSimulation);
  EXPECT_EQ(SimulationWon, 0);
  EXPECT_EQ(SimulationGames, 0);
  Build(2);
  // The phase is the one left by screen 55, so code that reads it cannot take it for the screen on
  // show.
  EXPECT_EQ(ProgramPhase, PhaseSimulation) << "menu screens leave the phase alone";
}

TEST_F(Screens, MachineChoiceShowsARandomPreviewPosition) {
  MachineIndex = 1;
  Build(49);
  for (int i = 0; i < 3; ++i) {
    // A reel without symbols has no valid stop position, so the range check below needs a count
    // above zero.
    ASSERT_GT(Machine.ReelSymbolCount[i], 0);
    EXPECT_LT(Machine.StopPos[i], Machine.ReelSymbolCount[i]);
    // The position is random, so only its relation to the angle is fixed: position times step in
    // degrees, turned into radians. With a step of 18 degrees, position 5 would give 90 degrees,
    // about 1.5708.
    EXPECT_FLOAT_EQ(Machine.ReelAngle[i],
                    static_cast<float>(Machine.StopPos[i] * Machine.ReelStepAngle[i] * 3.14159265358979323846 / 180));
  }
}

TEST_F(Screens, ReelMachineBetByLevelAndDisplay) {
  struct Case {
    uint8_t level, display;
    int32_t bet;
  };
  // The level picks the bet together with the display flag: level 3 gives 50 with a display and 25
  // without, level 8 gives 500 and 2000. Level 0 keeps the bet already set.
  for (const Case& c : {Case{3, 1, 50}, Case{3, 0, 25}, Case{8, 1, 500}, Case{8, 0, 2000}, Case{0, 1, 77}}) {
    // A fresh state for each case, or the bet worked out for the previous one would carry over.
    // The fields must be filled in after it.
    Machine = TMachineState{};
    Machine.IsReelMachine = 1;
    Machine.BetLevel = c.level;
    Machine.HasDigitDisplay = c.display;
    // 77 is none of the bets the levels give, so finding it again means that the bet was left
    // alone.
    Machine.BetPerGame = 77;
    Build(50);
    EXPECT_EQ(Machine.BetPerGame, c.bet) << int(c.level) << "/" << int(c.display);
    EXPECT_EQ(Lines[1].Kind, 0) << "the game's panels write the reel machine's lines";
  }
}

TEST_F(Screens, CompetitionPlayScreenBuiltTwice) {
  CompetitionMode = 1;
  StartTextShown = 1;
  Build(50);
  EXPECT_EQ(Lines[9].Text, " >> PRESS SPACE TO START GAME <<");
  StartTextShown = 0;
  Build(50, true);
  EXPECT_EQ(Lines[1].Text, std::string(31, ' '));
  EXPECT_EQ(Lines[4].Kind, 0);
  EXPECT_TRUE(Lines[9].Text.empty());
}

}  // namespace
