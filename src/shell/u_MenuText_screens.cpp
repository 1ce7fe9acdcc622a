// TMenuText.BuildScreen: every screen of the menus and the text overlay of the game
// screens. A screen clears the line table, writes its texts in the current language,
// places them with layout codes, presets its option values and does what entering it
// entails (reloading the machine, switching the program phase, resetting counters).
//
// German texts are Windows-1252: \xC4 A, \xD6 O, \xDC U with umlaut. A literal is split
// after each escape so that the letters behind it are not read as hex digits.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/u_MainGame.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Entry 0 is English and entry 1 German, the same order as the values of Language that Text tests
// for.
const char* const kBackToMain[2] = {"BACK TO MAIN MENU", "ZUR\xDC" "CK ZUM HAUPTMEN\xDC"};
const char* const kBack[2] = {"BACK", "ZUR\xDC" "CK"};

// Line K's text in the current language; any other language writes nothing.
void Text(int K, const std::string& En, const std::string& De) {
  if (Language == 0)
    Lines[K].Text = En;
  else if (Language == 1)
    Lines[K].Text = De;
}
// Takes a reference to an array of exactly two strings, so a table with a missing or extra
// language fails to compile instead of being read out of bounds.
void Text(int K, const char* const (&Pair)[2]) { Text(K, Pair[0], Pair[1]); }

// BuildScreen sets this before it runs a builder. Value dereferences it without a check, so no
// builder may be called by another route before that.
TMenuText* Self = nullptr;  // the screen builder running now

// GetValueText fills the string for the given id. Some builders drop the result and make the call
// only for what GetValueText itself does.
std::string Value(uint8_t Id) {
  std::string s;
  Self->GetValueText(Id, s);
  return s;
}

void X(const std::string& Code) { Menu->LayoutLinesX(Code); }
void Y(const std::string& Code) { Menu->LayoutLinesY(Code); }
void B(const std::string& Code) { Menu->SetLineBehaviour(Code); }
void W(const std::string& Code) { Menu->SetWrapLines(Code); }

// Value counts are stored in a byte. Without the clamp a list of 256 entries would wrap to 0; with
// it the count stops at 255, and a negative number becomes 0.
uint8_t ByteCount(int32_t n) { return static_cast<uint8_t>(std::clamp<int32_t>(n, 0, 255)); }

// " /C: " and the number of forced games when the forced-result list is active.
void AppendForcedMarker(int K) {
  // A set flag alone is not enough, because the list is dereferenced below. The count shown leaves
  // out four entries, so a list of 10 gives " /C: 6".
  if (Machine.ForcedActive == 0 || Machine.ForcedResults == nullptr) return;
  Lines[K].Text += " /C: " + std::to_string(Machine.ForcedResults->Count() - 4);
}

// Runs a parameterless game routine, or does nothing while no game object exists, so the screens
// can be built without one.
void Call(void (TMainGame::*Routine)()) {
  if (MainGame != nullptr) (MainGame->*Routine)();
}

void MainMenu() {
  // Has to come before AppendForcedMarker, which reads the forced-result state for the START line.
  Call(&TMainGame::LoadForcedResultFile);
  const std::string name = Value(102);
  Text(1, "START \"" + name + "\"", "STARTE \"" + name + "\"");
  Text(2, "CHOOSE SLOTMACHINE", "SPIELAUTOMAT W\xC4" "HLEN");
  Text(3, "SETUP", "EINSTELLUNGEN");
  Text(4, "INFO", "INFOS");
  Text(5, "EXIT TO WINDOWS", "ZUR\xDC" "CK ZU WINDOWS");
  AppendForcedMarker(1);
  X("1-01,2-01,3-01,4-01,5-01,");
  Y("1200,2260,3320,4380,5440,");
  B("011-A0150,021-A0149,031-A0102,041-A0103,051-A0199,");
  W("1,2,");
  Mouse.CursorColour = 0xCCFF00FF;
}

void SetupMenu() {
  Text(1, kBackToMain);
  Text(3, "SETUP GRAPHICS", "GRAFIK-EINSTELLUNGEN");
  Text(4, "SETUP SOUND", "SOUND-EINSTELLUNGEN");
  Text(5, "SETUP SYSTEM", "SYSTEM-EINSTELLUNGEN");
  X("1-01,3-01,4-01,5-01,");
  Y("1080,3240,4300,5360,");
  B("011-A0101,020-A0000,031-A0106,041-A0107,051-A0108,");
}

void InfoMenu() {
  Text(1, kBackToMain);
  Text(2, "PROGRAM-INFOS", "PROGRAMMINFOS");
  Text(3, "MANUAL", "ANLEITUNG");
  Text(4, "CREDITS", "CREDITS");
  X("1-01,2-01,3-01,4-01,");
  Y("1080,2240,3300,4360,");
  B("011-A0101,021-A0110,031-A0111,041-A0112,");
}

void GraphicsSetup() {
  // The texture line needs both a choice of levels and textures wider than 512. Its text is
  // written for the first condition alone, but without the second it gets neither a Y position nor
  // a behaviour code.
  const bool texturesShown = TextureLevelCount > 0 && MaxTextureWidth > 512;
  Text(1, kBackToMain);
  Text(2, kBack);
  const std::string mode = Value(0);
  Text(3, "SCREEN: " + mode, "BILDSCHIRM: " + mode);
  const std::string gamma = std::to_string(static_cast<int>(Gamma));
  Text(4, "GAMMA-VALUE: " + gamma, "GAMMA-WERT: " + gamma);
  if (FontCount > 1) {
    const std::string font = Value(20);
    Text(6, "FONT: " + font, "FONT: " + font);
  }
  if (DetailLevelCount > 0) {
    const std::string detail = Value(2);
    Text(7, "OBJECT-DETAILS: " + detail, "OBJEKT-DETAILS: " + detail);
  }
  if (TextureLevelCount > 0) {
    const std::string quality = Value(3);
    Text(8, "QUAIULTY OF TEXTURES: " + quality, "QUALIT\xC4" "T DER TEXTUREN: " + quality);
  }
  const std::string aa = Value(15);
  Text(10, "ANTI ALIASING: " + aa, "ANTI-ALIASING: " + aa);
  Lines[5].Text.clear();

  X("1-01,2-01,3-11,4-11,6-11,7-11,8-11,9-11,10-11,");
  Y("1080,2450,3170,4210,5250,");
  B("011-A0101,021-A0102,031-A0006,041-A2106,");
  W("5,8,");
  // The optional lines close up below the gamma line.
  int b = 0;
  if (FontCount > 1) {
    ++b;
    Y("6" + std::to_string(250 + 40 * b) + ",");
    B("061-A0006,");
    // The behaviour code carries a count of 00, so the real count is set after it. Value is
    // one-based while FontIndex starts at 0, hence the + 1; the detail and texture lines work the
    // same way.
    Lines[6].ValueCount = FontCount;
    Lines[6].Value = static_cast<uint8_t>(FontIndex + 1);
  }
  if (DetailLevelCount > 0) {
    ++b;
    Y("7" + std::to_string(250 + 40 * b) + ",");
    B("071-A0006,");
    Lines[7].ValueCount = DetailLevelCount;
    Lines[7].Value = static_cast<uint8_t>(ObjectDetail + 1);
  }
  if (texturesShown) {
    ++b;
    Y("8" + std::to_string(250 + 40 * b) + ",");
    B("081-A0006,");
    Lines[8].ValueCount = TextureLevelCount;
    Lines[8].Value = static_cast<uint8_t>(TextureQuality + 1);
  }
  Y("10" + std::to_string(250 + 40 * (b + 1)) + ",");
  // Support is looked up separately for windowed and full-screen mode. Without it the line stays
  // visible as kind 2, which cannot be clicked to another setting.
  if (AntiAlias.Supported[WindowedMode() ? 1 : 0][1] != 0)
    B("101-A0106,");
  else
    B("102-A0000,");

  Lines[3].Wrap = 1;
  Lines[3].ValueCount = ByteCount(DisplayModeList ? DisplayModeList->Count() : 0);
  Lines[3].Value = static_cast<uint8_t>(DisplayModeIndex + 1);
  // Maps gamma to the 21 values given in the behaviour code: -10 becomes 1, 0 becomes 11 and 10
  // becomes 21.
  Lines[4].Value = static_cast<uint8_t>(Gamma + 11);
}

void SoundSetup() {
  Text(1, kBackToMain);
  Text(2, kBack);
  const std::string sound = Value(10);
  Text(3, "SOUND: " + sound, "SOUND: " + sound);
  if (MusicTrackCount > 0) {
    const std::string music = Value(11);
    Text(4, "BACKGROUND SOUND: " + music, "HINTERGRUND: " + music);
    const std::string volume = std::to_string(MusicVolume * 2 + 2);
    Text(5, "VOLUME BACKGROUND: " + volume, "LAUTST\xC4" "RKE HINTERGRUND: " + volume);
  }
  Lines[4].Wrap = 1;
  X("1-01,2-01,3-11,4-11,5-11,");
  Y("1080,2480,3200,");
  B("011-A0101,021-A0102,031-A0207,");
  if (MusicTrackCount > 0) {
    Y("4240,5280,");
    B("041-A0007,051-A5007,");
    // There are two choices besides the tracks themselves, so 5 tracks give 7 values.
    Lines[4].ValueCount = ByteCount(MusicTrackCount + 2);
    Lines[4].Value = static_cast<uint8_t>(MusicMode + 1);
  }
  Lines[3].Value = SoundsOn == 1 ? 1 : 2;
  Lines[5].Value = static_cast<uint8_t>(MusicVolume + 1);
  if (SoundDevicePresent == 0) {
    // Greyed: shown, but a click changes nothing. Lines the screen hides stay hidden.
    for (int k = 3; k <= 5; ++k) {
      if (Lines[k].Kind == 0) continue;
      // Must follow the behaviour codes, which set the kind, and precede the end of BuildScreen,
      // which derives the line's sounds from Kind and its phase from ColourRamp.
      Lines[k].Kind = 2;
      Lines[k].ColourRamp = 2;
    }
  }
  W("3,4,");
}

void SystemSetup() {
  Text(1, kBackToMain);
  Text(2, kBack);
  if (LanguageCount > 1) {
    const std::string language = Value(30);
    Text(3, "LANGUAGE: " + language, "SPRACHE: " + language);
  }
  if (HintsOn != 0)
    Text(4, "SHOW HINTS: ON", "HILFETEXTE: AN");
  else
    Text(4, "SHOW HINTS: OFF", "HILFETEXTE: AUS");
  X("1-01,2-01,3-11,4-11,");
  Y("1080,2480,4240,");
  B("011-A0101,021-A0102,041-A0108,");
  if (LanguageCount > 1) {
    // The count field holds a 0 and one digit.
    Y("3200,");
    // Three languages give "031-A0308,". A two-digit count would lengthen the code and shift the
    // screen number 08 out of its place, so the count is capped at 9.
    B("031-A0" + std::to_string(std::min<int>(LanguageCount, 9)) + "08,");
    Lines[3].Value = static_cast<uint8_t>(Language + 1);
  }
  W("3,4,");
}

void InfoPages() {
  Text(1, kBackToMain);
  Text(2, kBack);
  Text(3, "< PAGE", "< SEITE");
  Text(4, "PAGE >", "SEITE >");
  X("1-01,2-11,3D11,4d11,");
  Y("1080,2480,3480,4480,");
  const std::string screen = std::to_string(CurrentScreen);
  // The page lines lead back to the current screen with a count of 1. The code needs a two-digit
  // screen number, which holds for 10, 11 and 12, the screens that use this builder.
  B("011-A0101,021-A0103,031-A01" + screen + ",041-A01" + screen + ",");
  Value(101);
}

void MachineMenu() {
  const bool changed = HoveredLine == 3;  // rebuilt by a click on CHANGE MACHINE
  Lines[3].Value = static_cast<uint8_t>(MachineIndex + 1);
  if (changed) Call(&TMainGame::LoadForcedResultFile);

  const std::string name = Value(102);
  Text(1, kBackToMain);
  Text(2, "START GAME", "SPIEL STARTEN");
  Text(3, "CHANGE MACHINE: " + name, "AUTOMAT WECHSELN: " + name);
  Lines[16].Text.clear();
  Text(17, "CALCULATIONS OF LIKELIHOOD", "WAHRSCHEINLICHKEITSBERECHNUNGEN");
  Text(18, "SIMULATION OF 1000 GAMES", "SIMULATION VON 1000 SPIELEN");
  Text(19, "START COMPETITION", "TURNIER STARTEN");
  Lines[20].Text = Value(103);
  AppendForcedMarker(3);

  if (Machine.IsReelMachine != 0) {
    // Likelihood, simulation and competition exist for the special-game machines only.
    Lines[17].Text.clear();
    Lines[18].Text.clear();
    Lines[19].Text.clear();
    X("2-01,20-21,");
    Y("2500,20545,");
    B("021-A0150,203-A0000,");
    X("17-00,18-00,");
    Y("17174,18211,");
    B("173-A0000,183-A0000,");
  } else {
    X("2-01,17-11,18-11,19-01,20-21,");
    Y("2520,17174,18211,19435,20480,");
    B("021-A0150,171-A0151,181-A0155,191-A0150,203-A0000,");
  }
  X("1-01,3-11,4-20,5-20,6-20,7-20,8-20,9-20,10-20,11-20,12-20,");
  Y("1040,4255,5274,6293,7312,8331,9350,10369,11388,12407,");
  B("011-A0101,043-A0000,053-A0000,063-A0000,073-A0000,083-A0000,093-A0000,103-A0000,113-A0000,123-A0000,");
  Y("3137,");
  const int32_t machines = MachineList ? MachineList->Count() : 0;
  // With a single machine there is nothing to change to, so the line is shown as inactive kind 2.
  B(machines == 1 ? "032-A0000," : "031-A0049,");
  Lines[3].ValueCount = ByteCount(machines);
  Lines[3].Wrap = 1;

  // The preview shows a random position.
  for (int i = 0; i < 3; ++i) {
    Machine.StopPos[i] = static_cast<uint8_t>(plat::Random(Machine.ReelSymbolCount[i]));
    // The stop number times the step angle gives degrees, which are then turned into radians: stop
    // 6 with a step of 15 is 90 degrees, about 1.571.
    Machine.ReelAngle[i] = static_cast<float>(Machine.StopPos[i] * Machine.ReelStepAngle[i] * kPi / 180.0);
  }

  // Only a change of machine needs its assets, sounds, saved state and lamps brought in again. The
  // stop positions and reel angles above are already set by then.
  if (changed && MainGame != nullptr) {
    MainGame->LoadMachineAssets(true, true);
    MainGame->LoadMachineSounds();
    MainGame->MachineStateFile(true);
    MainGame->ClearCompletedLampGroups();
    MainGame->UpdateSpecialGameLamps(true);
  }
}

// Reel machines: the bet of each bet level in cents, with and without the digit display.
int32_t BetForLevel(uint8_t Level, bool DigitDisplay) {
  static constexpr int32_t withDisplay[8] = {10, 25, 50, 100, 200, 300, 400, 500};
  static constexpr int32_t withoutDisplay[8] = {5, 10, 25, 50, 100, 500, 1000, 2000};
  // Levels count from 1, so level 3 is 50 cents with the digit display and 25 without. An invalid
  // level yields -1, which Play takes as a sign to keep the present bet.
  if (Level < 1 || Level > 8) return -1;
  return DigitDisplay ? withDisplay[Level - 1] : withoutDisplay[Level - 1];
}

// Builds one of four views: the competition start text, blank competition lines, the panels of a
// reel machine, or the key help for the other machines. Each of the first three returns early, so
// their order decides which one wins.
void Play() {
  ProgramPhase = PhasePlay;
  if (CompetitionMode != 0 && StartTextShown != 0) {
    Call(&TMainGame::ApplyCameraSettings);
    Text(1, " AT THE BEGINNING OF THIS GAME ", " ZU BEGINN DES SPIELS BEFINDET SICH");
    Text(2, " YOU WILL HAVE A SPECIAL AMOUNT", " BEREITS EIN BESTIMMTER GELDBETRAG");
    Text(3, " OF MONEY WHICH IS ALREADY IN", " IM SPIELAUTOMATEN. SIE K\xD6" "NNEN KEIN");
    Text(4, " THE SLOTMACHINE. YOU CANNOT THROW", " WEITERES GELD MEHR EINWERFEN!");
    Text(5, " IN ANY MONEY! TRY TO WIN AS ", " VERSUCHEN SIE, SOVIEL GELD WIE");
    Text(6, " MUCH MONEY AS POSSIBLE TO", " M\xD6" "GLICH ZU GEWINNEN, UM IHRE PUNKE");
    Text(7, " INCREASE YOUR SCORE. IF YOU PAY", " ZU ERH\xD6" "HEN. SOBALD SIE SICH DAS GELD");
    Text(8, " OUT THE MONEY THE GAME ENDS.", " AUSBEZAHLEN LASSEN, ENDET DAS SPIEL.");
    Text(9, " >> PRESS SPACE TO START GAME <<", " >> DR\xDC" "CKEN SIE NUN DIE LEERTASTE <<");
    X("1A20,2A20,3A20,4A20,5A20,6A20,7A20,8A20,9A20,");
    Y("1010,2030,3050,4070,5090,6110,7130,8150,9180,");
    B("013-A0000,023-A0000,033-A0000,043-A0000,053-A0000,063-A0000,073-A0000,083-A0000,093-A0000,");
    return;
  }
  if (CompetitionMode != 0) {
    // Room for the competition lines that the play frame writes.
    for (int k = 1; k <= 3; ++k) Lines[k].Text.assign(31, ' ');
    X("1A20,2A20,3A20,");
    Y("1010,2030,3050,");
    B("013-A0000,023-A0000,033-A0000,");
    return;
  }
  Call(&TMainGame::ApplyCameraSettings);
  if (Machine.IsReelMachine != 0) {
    const int32_t bet = BetForLevel(Machine.BetLevel, Machine.HasDigitDisplay != 0);
    if (bet > 0) Machine.BetPerGame = bet;
    Call(&TMainGame::UpdateStatusPanel);
    // The help panel is left out only when a digit display shows a credit above the bet. With a
    // bet of 50, a credit of 50 still brings it up and 51 does not. The bet must be updated first,
    // since this test uses it.
    if (!(Machine.HasDigitDisplay != 0 && Machine.Credit > Machine.BetPerGame)) Call(&TMainGame::ShowHelpPanel);
    return;
  }
  Text(1, "F1-F5: THROW MONEY IN", "F1-F5: GELD EINWERFEN");
  Text(2, "SPACE: PRESS START / STOP BUTTONS", "SPACE: START / STOP-TASTEN DR\xDC" "CKEN");
  Text(3, "F12: PAY OUT MONEY", "F12: GELD AUSBEZAHLEN");
  Text(4, "CURSORKEYS: ROTATE CAMERA", "CURSORTASTEN: KAMERA ROTIEREN");
  Text(5, "PAGE UP / DOWN: ZOOM CAMERA", "BILD HOCH / RUNTER: KAMERA ZOOMEN");
  Text(6, "F9: RESET CAMERA", "F9: KAMERA ZUR\xDC" "CKSETZEN");
  Text(7, "ESC: RETURN TO MAIN MENU", "ESC: ZUR\xDC" "CK ZUM MEN\xDC");
  X("1-10,2-10,3-10,4-10,5-10,6-10,7-10,");
  Y("1360,2390,3420,4450,5480,6510,7540,");
  B("013-A0000,023-A0000,033-A0000,043-A0000,053-A0000,063-A0000,073-A0000,");
}

void LikelihoodSetup() {
  // Tested before the phase is overwritten. LikelihoodRun leaves the phase alone, so coming back
  // through STOP CALCULATIONS does not apply the camera settings a second time.
  if (ProgramPhase != PhaseLikelihood) Call(&TMainGame::ApplyCameraSettings);
  ProgramPhase = PhaseLikelihood;
  Likelihood.Running = 0;
  Text(1, "START CALCULATIONS", "BERECHNUNGEN STARTEN");
  Text(2, "CLICK ONTO THE DISKS / CYLINDERS", "KLICKEN SIE MIT DER MAUSTASTE AUF DIE");
  Text(3, "TO CHANGE THEIR POSITIONS.", "SCHEIBEN / WALZEN, UM DEREN STELLUNG");
  Text(4, "", "ZU VER\xC4" "NDERN.");
  Text(5, "MOMENTARY PROFIT:", "MOMENTANER GEWINN:");
  Text(6, "XXXXXX-XX-XXX", "XXXXXX-XX-XXX");
  Text(7, kBack);
  X("1-10,2-20,3-20,4-20,5-20,6-20,7-10,");
  Y("1460,2300,3325,4350,5375,6400,7500,");
  B("011-A0152,023-A0000,033-A0000,043-A0000,053-A0000,063-A0000,071-A0149,");
  if (MainGame != nullptr) MainGame->EvaluateSpin(false);
}

void LikelihoodRun() {
  Likelihood.Running = 1;
  // RESTART CALCULATIONS leads to this same screen, so building it again is what sets the counters
  // back to zero.
  for (int32_t& spins : Likelihood.SpinsPerRound) spins = 0;
  Likelihood.SampleCode = 0;
  Likelihood.SampleWin = 0;
  Likelihood.Round = 0;
  const std::string pad(14, ' ');
  Text(1, "STOP CALCULATIONS", "BERECHNUNGEN BEENDEN");
  Text(2, "CALCULATIONS IN PROGRESS...", "BERECHNUNGEN IM GANGE...");
  for (int n = 1; n <= 10; ++n) {
    const std::string num = std::to_string(n);
    Text(2 + n, "RESULT " + num + ":" + pad, "ERGEBNIS " + num + ":" + pad);
  }
  Text(13, "RESULT ALL IN ONE:" + pad, "ERGEBNIS GESAMT:" + pad);
  Text(14, "RESTART CALCULATIONS", "BERECHNUNGEN NEU STARTEN");
  X("1-10,2-11,3-21,4-21,5-21,6-21,7-21,8-21,9-21,10-21,11-21,12-21,13-11,14-10,");
  Y("1550,2080,3140,4160,5180,6200,7220,8240,9260,10280,11300,12320,13360,14510,");
  B("011-A0151,023-A0000,033-A0000,043-A0000,053-A0000,063-A0000,073-A0000,083-A0000,093-A0000,103-A0000,"
    "113-A0000,123-A0000,133-A0000,141-A0152,");
}

void Simulation() {
  ProgramPhase = PhaseSimulation;
  Call(&TMainGame::ApplyCameraSettings);
  // Cleared together with the texts below, which start out showing 0 for both figures.
  SimulationWon = 0;
  SimulationGames = 0;
  Text(1, kBack);
  Lines[2].Text.clear();
  Text(3, "GAME NO: 0     ", "SPIEL NR: 0     ");
  Text(4, "WON MONEY: 0            ", "GEWONNENES GELD: 0            ");
  X("1-01,2-10,3-11,4-11,");
  Y("1520,2020,3200,4240,");
  B("011-A0149,021-A0000,033-A0000,043-A0000,");
}

void LanguageChoice() {
  // Written directly and in both languages, because Text would show only the one currently set.
  Lines[10].Text = "CHOOSE LANGUAGE / W\xC4" "HLE SPRACHE:";
  X("10-11,");
  Y("10030,");
  B("103-A0141,");
  Value(98);
}

void ExitPrompt() {
  Text(1, "ARE YOU SURE?", "SIND SIE SICHER?");
  Text(2, "YES", "JA");
  Text(3, "NO", "NEIN");
  X("1-01,2D11,3d11,");
  Y("1320,2380,3380,");
  // YES leads to screen 0, for which BuildScreen has no builder, and NO to the main menu.
  B("013-A0000,021-A0100,031-A0101,");
  // MainMenu sets its own cursor colour, so answering NO replaces this one.
  Mouse.CursorColour = 0xCCFFFF00;
}

}  // namespace

// Clears the lines, lets the builder for CurrentScreen fill them, then derives sounds and colour
// phases from what the builder set. A builder relies on empty lines, since it sets only the fields
// it needs. An unknown screen number leaves the lines cleared.
void TMenuText::BuildScreen(bool ScreenChanged) {
  Self = this;
  // Hints are cleared here and shown again at the end only on a real change of screen, so a
  // rebuild after a click on a value does not restart them.
  if (ScreenChanged) Menu->ClearHintLines();
  Menu->ClearLines();
  switch (CurrentScreen) {
    case 1: MainMenu(); break;
    case 2: SetupMenu(); break;
    case 3: InfoMenu(); break;
    case 6: GraphicsSetup(); break;
    case 7: SoundSetup(); break;
    case 8: SystemSetup(); break;
    case 10:
    case 11:
    case 12: InfoPages(); break;
    case 49: MachineMenu(); break;
    case 50: Play(); break;
    case 51: LikelihoodSetup(); break;
    case 52: LikelihoodRun(); break;
    case 55: Simulation(); break;
    case 98: LanguageChoice(); break;
    case 99: ExitPrompt(); break;
    default: break;
  }
  ShowScreenBackground();

  // Line sounds by kind: active lines sound on entry and click, inactive ones on click.
  for (int k = 1; k <= LineCount; ++k) {
    TLine& l = Lines[k];
    switch (l.Kind) {
      case 1: l.HoverSound = 1, l.ClickSound = 2, l.LeaveSound = 0; break;
      case 2: l.HoverSound = 0, l.ClickSound = 3, l.LeaveSound = 0; break;
      case 3: l.HoverSound = 0, l.ClickSound = 0, l.LeaveSound = 0; break;
      default: break;
    }
  }
  // Starts each line at the lowest phase of its colour ramp. It runs after the builder because a
  // builder may switch the ramp, as SoundSetup does for greyed lines.
  for (int k = 1; k <= LineCount; ++k) Lines[k].Phase = RampOf(Lines[k].ColourRamp).MinPhase;
  if (ScreenChanged) ShowHints();
}
