// The start-up checks: the locale's language, the data-file list, the runtime version,
// the display-mode list on scripted adapters, anti-aliasing levels, texture limits and
// the projection aspect.
#include <gtest/gtest.h>

#include <memory>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "platform/d3d.h"
#include "platform/system_info.h"
#include "platform/window.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Variables.h"
#include "support/scene_harness.h"
#include "support/temp_tree.h"

using namespace plat;

namespace {

constexpr const char* DirectXKey = "\\Software\\Microsoft\\DirectX";

// The refresh rate is fixed at 60, so the modes in these tests differ in size and format alone.
D3DDISPLAYMODE M(uint32_t w, uint32_t h, D3DFORMAT f) { return D3DDISPLAYMODE{w, h, 60, f}; }

// The name is trimmed and compared whole without regard to case, so "Germanic" and "Swiss German"
// give 0. The second half runs the same decision from the environment.
TEST(CheckSystemLanguage, GermanInAnySpellingGivesOneEverythingElseZero) {
  struct Case {
    const char* name;
    const char* digit;
  } cases[] = {{"German", "1"}, {"  german \t", "1"}, {"GERMAN", "1"}, {"English", "0"},
               {"Germanic", "0"}, {"", "0"}, {"Swiss German", "0"}};
  for (const Case& c : cases) EXPECT_EQ(LanguageDigitOf(c.name), c.digit) << '"' << c.name << '"';

  const char* old = getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old just
  // tells whether the variable was set at all.
  const std::string saved = old ? old : "";
  // An Austrian locale must count as German: the language part decides, not the country.
  setenv("LC_ALL", "de_AT.UTF-8", 1);
  TCheckSystem checks;
  std::string text;
  checks.GetDefaultLanguage(false, text);
  EXPECT_EQ(text, "German");
  // The flag chooses the form of the answer: false gives the language name, true the digit.
  checks.GetDefaultLanguage(true, text);
  EXPECT_EQ(text, "1");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  checks.GetDefaultLanguage(true, text);
  EXPECT_EQ(text, "0");
  if (old) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
}

// Each test runs in its own temporary folder with three small files, against which the written
// lists are checked.
class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BaseSeed = FixedBaseSeed;
    // The names on disk are upper case with forward slashes, while the lists use backslashes and
    // mixed case. Lookup has to bridge both: sub\b.zqg must find SUB/B.ZQG.
    for (const char* f : {"A.TXT", "SUB/B.ZQG", "SUB/C.ZQV"}) kktest::WriteDiskFile(dir.Path() / f, "x");
  }
  void Write(std::initializer_list<std::string> lines) {
    TEncrypt().SaveList("FILELIST.TXT", 0, StringList(lines), BaseSeed, false, true);
  }
  kktest::TempDir dir;
  // Declared after dir because its initialiser needs the path. Members are destroyed in reverse
  // order, so this guard goes before the folder does.
  kktest::CurrentDirGuard cd{dir.Path()};
  TCheckSystem checks;
};

// The first line is a count n and exactly n names must follow. With 3, four lines pass while three
// or five fail; 0 on its own is a valid list.
TEST_F(FileListTest, ExactlyNPlusOneLinesAndEveryListedFileMustExist) {
  struct Case {
    const char* what;
    std::initializer_list<std::string> lines;
    bool ok;
  } cases[] = {
      {"three files that exist, four lines", {"3", "A.TXT", "sub\\b.zqg", "Sub\\C.ZQV"}, true},
      {"five lines", {"3", "A.TXT", "SUB\\B.ZQG", "SUB\\C.ZQV", "A.TXT"}, false},
      {"three lines", {"3", "A.TXT", "SUB\\B.ZQG"}, false},
      {"a missing file", {"3", "A.TXT", "SUB\\MISSING.ZQG", "SUB\\C.ZQV"}, false},
      {"a folder is no file", {"1", "SUB"}, false},
      {"first line no number", {"three", "A.TXT", "SUB\\B.ZQG", "SUB\\C.ZQV"}, false},
      {"no files", {"0"}, true},
      {"a negative count", {"-1"}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    Write(c.lines);
    EXPECT_EQ(checks.CheckFileList("FILELIST.TXT"), c.ok) << c.what;
  }
  // A list file that does not exist is a failed check, not an exception.
  EXPECT_FALSE(checks.CheckFileList("NOLIST.TXT"));
}

TEST_F(FileListTest, TheGeneratedDataPassesTheirOwnList) {
  // This guard replaces the temporary folder as the current directory for this test. SetUp has
  // already put FixedBaseSeed into BaseSeed.
  kktest::CurrentDirGuard datas{KK_DATAS_DIR};
  EXPECT_TRUE(checks.CheckFileList("FILELIST.TXT"));
}

// Empties the message queue and tells whether a WM_QUIT was in it. It reads on after finding one,
// so nothing is left over to falsify the next case.
bool QuitPosted() {
  MSG msg{};
  bool quit = false;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) quit = true;
  return quit;
}

TEST(CheckSystemRuntime, OldOrMissingVersionShowsItsBoxAndAsksToQuit) {
  struct Case {
    // An absent value and an empty one are different cases: the first reports that DirectX was not
    // found, the second an old version.
    std::optional<std::string> version;
    const char* box;  // nullptr: no box, no quit
  } cases[] = {
      {"4.09.00.0904", nullptr},
      {"4.08.01.0000", nullptr},
      {"4.08.00.0400", "You are using an old"},
      {"", "You are using an old"},
      {std::nullopt, "DirectX not found."},
  };
  TCheckSystem checks;
  // Messages left by earlier tests are dropped here, as a stray WM_QUIT would be taken for the
  // first case's.
  QuitPosted();
  for (const Case& c : cases) {
    SetRegistryValueForTests(DirectXKey, "version", c.version);
    // The message box text arrives on stderr in these tests, so capturing it shows which box came
    // up, or that none did.
    testing::internal::CaptureStderr();
    checks.CheckDirectXVersion();
    const std::string err = testing::internal::GetCapturedStderr();
    // Box and quit request go together: 4.08.01 passes with neither, 4.08.00 brings both.
    EXPECT_EQ(QuitPosted(), c.box != nullptr) << c.version.value_or("(no key)");
    if (c.box)
      EXPECT_NE(err.find(c.box), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
  ResetRegistryForTests();
}

// The display-mode list on a 1280 x 1024 x 32 desktop.
class ModeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDesktopInfoForTests(DesktopInfo{1280, 1024, 32, 60});
    ::DesktopWidth = 1280;
    ::DesktopHeight = 1024;
  }
  void TearDown() override {
    SetDesktopInfoForTests(std::nullopt);
    // BuildResolutionList leaves its result in this global, so the fixture frees it. Clearing the
    // pointer keeps the next test from deleting it twice; deleting null does nothing.
    delete DisplayModeList;
    DisplayModeList = nullptr;
  }
  static AdapterDescription Adapter(std::vector<D3DDISPLAYMODE> modes) {
    AdapterDescription a = kktest::TestAdapter();
    a.Desktop = M(1280, 1024, D3DFMT_X8R8G8B8);
    a.DeviceFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
    a.Modes = std::move(modes);
    return a;
  }
  TCheckSystem checks;
};

// A window entry is 99 followed by width and height in four digits each: 9906400480 is 640 x 480.
// A mode entry is colour depth, width, height and the mode's index in the adapter's list:
// 16080006003 is 16 bits, 800 x 600, index 3.
TEST_F(ModeListTest, WindowsOfTheDesktopDepthInsideTheDesktopComeFirstThenCodesWithTheirModeIndex) {
  kktest::DeviceScript script(DeviceBackend::Recording,
                              {Adapter({M(640, 480, D3DFMT_X8R8G8B8), M(640, 480, D3DFMT_A8R8G8B8),
                                        M(640, 480, D3DFMT_R5G6B5), M(800, 600, D3DFMT_R5G6B5),
                                        M(1024, 768, D3DFMT_X8R8G8B8), M(1280, 960, D3DFMT_X8R8G8B8),
                                        M(1280, 1024, D3DFMT_X8R8G8B8), M(1600, 1200, D3DFMT_X8R8G8B8),
                                        M(2048, 1536, D3DFMT_X8R8G8B8)})});
  checks.BuildResolutionList(640, 480, 1600, 1200, 16, 32, 0, true);
  // SetUp sets the global width and height but not the depth, so the depth has to come from the
  // desktop information.
  EXPECT_EQ(DesktopDepth, 32);
  ASSERT_NE(DisplayModeList, nullptr);
  // One entry for the two 32-bit formats of 640 x 480 (the first); 1280 x 1024 is no
  // 4:3 mode; 2048 x 1536 is too large; 1280 x 960 is as wide as the desktop, so no window.
  EXPECT_EQ(DisplayModeList->Lines(),
            (std::vector<std::string>{"9906400480", "9910240768", "32064004800", "16064004802", "16080006003",
                                      "32102407684", "32128009605", "32160012007"}));
}

// The depth range 16 to 16 drops the 32-bit mode, yet 800 x 600 keeps index 1, as skipped modes
// still count. It also gets a window, now that its depth matches the desktop. The 1280 wide modes
// get none.
TEST_F(ModeListTest, WithoutFourThreeRuleAndOnA16BitDesktop) {
  SetDesktopInfoForTests(DesktopInfo{1280, 1024, 16, 60});
  kktest::DeviceScript script(DeviceBackend::Recording,
                              {Adapter({M(640, 480, D3DFMT_X8R8G8B8), M(800, 600, D3DFMT_R5G6B5),
                                        M(1280, 720, D3DFMT_R5G6B5), M(1280, 1024, D3DFMT_R5G6B5)})});
  checks.BuildResolutionList(640, 480, 1600, 1200, 16, 16, 0, false);
  EXPECT_EQ(DisplayModeList->Lines(),
            (std::vector<std::string>{"9908000600", "16080006001", "16128007202", "16128010243"}));
}

TEST_F(ModeListTest, NoDirect3DNoModesOrNothingLeftEndTheProgramWithTheirBox) {
  // In this style the test program is started afresh for each death test. The checked call exits
  // in that child process, so the other tests go on.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    kktest::DeviceScript script(DeviceBackend::Recording);
    SetDirect3DCreateFailsForTests(true);
    // The pattern is a regular expression: its four backslashes in the source match one real
    // backslash, so the box shows a backslash and an r here, not a carriage return.
    EXPECT_EXIT(checks.BuildResolutionList(640, 480, 1600, 1200, 16, 32, 0, true), testing::ExitedWithCode(1),
                "Error initiating Direct3D.\\\\rPlease check your DirectX Version !");
  }
  {
    kktest::DeviceScript script(DeviceBackend::Recording, {Adapter({})});
    EXPECT_EXIT(checks.BuildResolutionList(640, 480, 1600, 1200, 16, 32, 0, true), testing::ExitedWithCode(1),
                "Can`t init HAL-modes.");
  }
  {
    // The adapter does have a mode, but 1280 x 1024 is 5:4 and falls to the 4:3 rule. The list
    // ends up empty, which has a different message from an adapter without modes.
    kktest::DeviceScript script(DeviceBackend::Recording, {Adapter({M(1280, 1024, D3DFMT_X8R8G8B8)})});
    EXPECT_EXIT(checks.BuildResolutionList(640, 480, 1600, 1200, 16, 32, 0, true), testing::ExitedWithCode(1),
                "Error reading resolutions.");
  }
}

// An engine started windowed on the recording device.
class EngineChecks : public ::testing::Test {
 protected:
  // A failed ASSERT in here returns from this helper alone; the calling test carries on.
  void Start(AdapterDescription adapter, uint8_t fullscreen = 0) {
    script = std::make_unique<kktest::DeviceScript>(DeviceBackend::Recording, std::vector{adapter});
    engine = std::make_unique<TKXEngine>();
    Engine = engine.get();
    engine->Fullscreen = fullscreen;
    engine->Width = 640;
    engine->Height = 480;
    ASSERT_EQ(engine->Start(), S_OK);
  }
  void TearDown() override {
    // The global is cleared before the engine is destroyed so that it does not point to a dead
    // object meanwhile.
    Engine = nullptr;
    engine.reset();
    delete Camera;
    Camera = nullptr;
    // The table is global, so it is reset to keep one test's levels out of the next.
    AntiAlias = TAntiAliasTable{};
  }
  std::unique_ptr<kktest::DeviceScript> script;
  std::unique_ptr<TKXEngine> engine;
  TCheckSystem checks;
};

TEST_F(EngineChecks, ProbeFillsBothRowsFromTheDeviceAndTextureLimitsFitSixteenBits) {
  AdapterDescription a = kktest::TestAdapter();
  a.MultiSampleCounts = {2, 4, 16};
  // 65536 is one more than 16 bits can hold. Plain truncation would turn it into 0; the limit must
  // stop at 65535.
  a.Caps.MaxTextureWidth = 65536;
  a.Caps.MaxTextureHeight = 2048;
  Start(a);
  // Entry 1 is expected in both rows although the adapter lists just 2, 4 and 16. Entry 0 stays
  // clear.
  checks.ProbeMultisample();
  for (int row = 0; row < 2; ++row)
    for (int n = 0; n <= 16; ++n)
      EXPECT_EQ(AntiAlias.Supported[row][n], (n == 1 || n == 2 || n == 4 || n == 16) ? 1 : 0) << row << " " << n;
  checks.ReadTextureLimits();
  EXPECT_EQ(MaxTextureWidth, 65535);
  EXPECT_EQ(MaxTextureHeight, 2048);
}

TEST_F(EngineChecks, FallbackTakesTheHighestSetEntryBelowTheLevelOfTheWindowRow) {
  Start(kktest::TestAdapter());
  // The search goes strictly below the level: with 2 and 4 set, level 8 drops to 4. Where nothing
  // lower is set the level stays as it is.
  struct Case {
    std::vector<int> supported;  // sample counts of the window row
    int level;
    int want;
  } cases[] = {
      {{2}, 4, 2},
      {{4}, 2, 1},  // only the any-count entry lies below
      {{2, 4}, 8, 4},
      {{}, 4, 4},  // nothing set below: unchanged
      {{2}, 0, 0},
      {{2, 4, 16}, 200, 16},  // a level beyond the table looks no further than entry 16
  };
  for (const Case& c : cases) {
    AntiAlias = TAntiAliasTable{};
    for (int n : c.supported) AntiAlias.Supported[1][n] = AntiAlias.Supported[1][1] = 1;
    // With no window counts and level 4, reading this row by mistake would give 1 instead of
    // leaving 4.
    AntiAlias.Supported[0][8] = AntiAlias.Supported[0][1] = 1;  // the full-screen row is not read
    AntiAlias.Level = static_cast<uint8_t>(c.level);
    checks.FallbackMultisample();
    EXPECT_EQ(AntiAlias.Level, c.want) << "level " << c.level;
  }
}

TEST_F(EngineChecks, ProjectionUsesTheDesktopAspectOnlyFullScreenOnANonFourThreeDesktop) {
  Start(kktest::TestAdapter());
  // A camera that already exists is kept; otherwise one is made here. TearDown deletes it either
  // way.
  Camera = Camera ? Camera : new TCamera();
  struct Case {
    uint8_t fullscreen;
    uint16_t dw, dh;
    bool desktop;
    float aspect;
  } cases[] = {{1, 1280, 720, true, 1280.0f / 720.0f},
               {1, 1280, 960, false, 640.0f / 480.0f},
               {0, 1280, 720, false, 640.0f / 480.0f},
               {1, 1280, 1024, true, 1.25f}};
  for (const Case& c : cases) {
    // The engine was started windowed; changing the field is enough, as the mode is read at each
    // call.
    engine->Fullscreen = c.fullscreen;
    ::DesktopWidth = c.dw;
    ::DesktopHeight = c.dh;
    // The return value tells whether the desktop's aspect was used. The near and far planes are
    // the same in either case.
    EXPECT_EQ(checks.SetProjectionAspect(), c.desktop);
    EXPECT_FLOAT_EQ(Camera->Aspect, c.aspect);
    EXPECT_EQ(Camera->NearZ, 30.0f);
    EXPECT_EQ(Camera->FarZ, 1700.0f);
  }
}

}  // namespace
