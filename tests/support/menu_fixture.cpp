/*
 * Generates lists, info pages and two machine definitions into the Datas() folder and points the
 * shared menu globals at objects the fixture holds. SetUp must run first; Build then lays out a
 * screen with fixed font metrics and a known scale, and TearDown detaches the globals again.
 */
#include "support/menu_fixture.h"

#include "datagen/datagen.h"
#include "datagen/lists/gen_infos.h"
#include "datagen/lists/gen_lists.h"
#include "datagen/machines/machine_source.h"
#include "framework/u_Encrypt.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Variables.h"

namespace kktest {

void UseTestFont() {
  for (int f = 0; f < 4; ++f) {
    FontTable[f] = TFontMetrics{};
    // Evenly spaced positions keep text widths easy to work out: with a cell of 10, entries 3 and
    // 4 are 30 and 40.
    for (int g = 0; g <= 60; ++g) FontTable[f].GlyphX[g] = static_cast<uint16_t>(g * TestFontCell[f]);
    FontTable[f].Height = TestFontHeight[f];
    FontTable[f].Spacing = 1;
    SpacingAdjust[f] = 0;
  }
  BaseSpacing = 2;
  for (int r = 0; r < 6; ++r) ColourRamps[r] = StartupColourRamps[r];
}

void MenuBench::SetUp() {
  dg::SetDataDir(std::string(KK_SOURCE_DIR) + "/data");
  dg::BeginOutput(Datas());
  dg::GenerateLists();
  dg::GenerateInfoPages();
  for (const char* name : {"M1REEL3", "M4DISC3"}) {
    const auto src = dg::machine::Load(std::string(KK_SOURCE_DIR) + "/data/machines/" + name + ".machine");
    dg::EmitLines(dg::machine::DefinitionPath(src), dg::machine::Emit(src).lines, dg::Req::Required);
  }
  // Relative paths resolve in the generated data from here until TearDown resets the guard.
  cwd_ = std::make_unique<CurrentDirGuard>(Datas());
  BaseSeed = FixedBaseSeed;

  engine_ = std::make_unique<TKXEngine>();
  Engine = engine_.get();
  Menu = &menu_;
  MenuText = &text_;
  Effects = &effects_;
  UseTestFont();
  for (TLine& l : Lines) l = TLine{};
  Hints = THint{};
  LineCount = 25;
  Mouse = TMouseState{};
  Machine = TMachineState{};
  // Writes through engine_, so the engine must exist by now.
  Screen(800, 600);

  // The machines generated above, in the order MachineIndex counts them: 0 is M1REEL3.
  for (const char* m : {"M1REEL3.txt", "M4DISC3.txt"}) machines_.Add(m);
  MachineList = &machines_;
  MachineIndex = 0;
  for (const char* m : {"9908000600", "3210240768", "1608000600"}) modes_.Add(m);
  DisplayModeList = &modes_;
  DisplayModeIndex = 0;
  AntiAlias = TAntiAliasTable{};
  for (int row = 0; row < 2; ++row) AntiAlias.Supported[row][1] = AntiAlias.Supported[row][2] = AntiAlias.Supported[row][4] = 1;
  Language = 0;
  LanguageCount = 2;
  FontCount = 2;
  FontIndex = 0;
  DetailLevelCount = 2;
  TextureLevelCount = 2;
  MusicTrackCount = 2;
  ObjectDetail = TextureQuality = 0;
  MusicMode = MusicTrack = MusicVolume = 0;
  MaxTextureWidth = 1024;
  SoundDevicePresent = 1;
  SoundsOn = 1;
  HintsOn = 1;
  Gamma = 0;
  CurrentScreen = PreviousScreen = HoveredLine = 0;
  ProgramPhase = PhaseMenu;
  CompetitionMode = StartTextShown = 0;
  InfoFile = InfoPage = 0;
}

void MenuBench::TearDown() {
  Engine = nullptr;
  Menu = nullptr;
  MenuText = nullptr;
  Effects = nullptr;
  TransitionState = 0;
  PictureName.clear();
  // The lists are members of the fixture, so the pointers are cleared and not deleted.
  MachineList = nullptr;
  DisplayModeList = nullptr;
  Machine = TMachineState{};
  for (TLine& l : Lines) l = TLine{};
  Hints = THint{};
  Language = 0;
  cwd_.reset();
}

void UseTestScreen(TKXEngine& E, int W, int H) {
  E.Width = W;
  E.Height = H;
  ScreenSettings.DesignWidth = 800;
  ScreenSettings.DesignHeight = 600;
  // Each axis scales on its own: 1280 x 1024 gives 1.6 across and about 1.707 down. The float
  // divisor avoids integer division.
  ScaleX = W / 800.0f;
  ScaleY = H / 600.0f;
  FontScaleX = ScaleX;
  FontScaleY = ScaleY;
}

void MenuBench::Screen(int W, int H) { UseTestScreen(*engine_, W, H); }

void MenuBench::Build(uint8_t N, bool Changed) {
  // BuildScreen is given no screen number, so CurrentScreen has to be set first.
  CurrentScreen = N;
  text_.BuildScreen(Changed);
}

void MenuBench::WriteList(const std::string& WinPath, const std::vector<std::string>& Lines) {
  // Relies on the output folder that SetUp chose with BeginOutput.
  dg::EmitLines(WinPath, Lines, dg::Req::Optional);
}

}  // namespace kktest
