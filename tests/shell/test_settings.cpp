// The settings file: first start, the round trip of every line, the language switch,
// the mode lookup, damaged and interrupted files, and switching the display mode.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "platform/command_line.h"
#include "platform/d3d.h"
#include "platform/files.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"
#include "support/scene_harness.h"
#include "support/temp_tree.h"

using namespace plat;
using TextLines = std::vector<std::string>;

namespace {

// Runs the settings code against an enciphered FIRSTINT.CFG in a temporary current directory. Most
// tests write plain lines through TEncrypt, clear the globals with ResetSettings, let the menu
// read the file and compare the globals; saving is checked the other way round, by deciphering
// what the menu wrote. ReadStartupSettings delivers the display mode, language and design size,
// and LoadSettings the rest. DisplayModeTest adds a started engine and checks the device resets,
// sizes and scales after ApplyDisplayMode.
void CommandLine(std::vector<const char*> params) {
  // The program's name takes index 0, so the first parameter given by a test lands at index 1.
  params.insert(params.begin(), "klimperkaste3");
  SetCommandLine(static_cast<int>(params.size()), params.data());
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helpers encipher and decipher with this seed, so it has to be set before a test touches
    // a settings file.
    BaseSeed = FixedBaseSeed;
    CheckSystem = &checks;
    SetLocale("en_GB.UTF-8");
    CommandLine({});
    DesktopDepth = 32;
    ::DesktopWidth = 1024;
    ::DesktopHeight = 768;
    // An entry is two digits of colour depth, or 99 for a window, then four of width and four of
    // height; full-screen entries end in an index. So 32080006003 is 32 bits, 800 x 600, index 3.
    DisplayModeList = new StringList{"9906400480", "9908000600", "16064004800", "16080006002", "32080006003"};
    // Three machines make 2 the highest valid MachineIndex; the counts of 2 below likewise make 1
    // the highest valid font, object detail and texture level.
    MachineList = new StringList{"A.txt", "B.txt", "C.txt"};
    MusicTrackCount = 2;
    FontCount = 2;
    DetailLevelCount = 2;
    TextureLevelCount = 2;
    SoundDevicePresent = 1;
    ResetSettings();
  }
  void TearDown() override {
    delete DisplayModeList;
    DisplayModeList = nullptr;
    delete MachineList;
    MachineList = nullptr;
    // It points at a member of this fixture, so it must not outlive the test.
    CheckSystem = nullptr;
    StartupStep = 0;
    CommandLine({});
    if (oldLocale) setenv("LC_ALL", oldLocale->c_str(), 1); else unsetenv("LC_ALL");
  }
  void SetLocale(const char* locale) {
    // Only the first call stores the environment's value; later calls in the same test would
    // otherwise save a test locale as the one to restore.
    if (!oldLocale) {
      const char* v = getenv("LC_ALL");
      oldLocale = v ? v : "";
    }
    setenv("LC_ALL", locale, 1);
  }
  static void ResetSettings() {
    Language = ObjectDetail = TextureQuality = MusicMode = MusicTrack = MusicVolume = SoundsOn = 0;
    FontIndex = MachineIndex = MonitorAspect = 0;
    Gamma = 0;
    AntiAlias = TAntiAliasTable{};
    ScreenSettings = TScreenSettings{};
    // Lies outside the list of five modes, so a read that fails to set the index shows up.
    DisplayModeIndex = 99;
    // Shadows start switched on because the reader is expected to switch them off; starting at 0
    // would prove nothing.
    for (TFontShadow& s : FontShadows) s.Enabled = 1;
  }
  void WriteSettings(const TextLines& lines) {
    StringList l;
    for (const auto& s : lines) l.Add(s);
    TEncrypt().SaveList("FIRSTINT.CFG", 0, l, BaseSeed, false, true);
  }
  // Deciphers the file without going through the menu, so that the writer is checked independently
  // of the menu's reader.
  TextLines ReadSettings() {
    StringList l;
    TEncrypt().LoadList("FIRSTINT.CFG", 1, l, BaseSeed, false, true);
    return l.Lines();
  }
  void ReadBoth() {
    menu.ReadStartupSettings();
    menu.LoadSettings();
  }

  kktest::TempDir dir;
  // Needs the path of dir, so it is declared after it, and is therefore destroyed before the
  // directory object.
  kktest::CurrentDirGuard cd{dir.Path()};
  TCheckSystem checks;
  TMenu menu;
  std::optional<std::string> oldLocale;
};

// The lines in order: mode, language, object detail, texture quality, music mode, track, volume,
// sounds, font shadow, font, gamma, machine, monitor aspect, anti-alias level. A set monitor
// aspect is written as -1, and the shadow line is written as 0.
const TextLines GoodFile = {"3208000600", "1", "1", "1", "3", "2", "40", "1", "0", "1", "-7", "2", "-1", "4"};

TEST_F(SettingsTest, FirstStartTakesTheDefaultModeTheLocaleAndTheFirstStartMusic) {
  for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
    SetLocale(locale);
    ResetSettings();
    ReadBoth();
    EXPECT_EQ(Language, locale[0] == 'd' ? 1 : 0) << locale;
    // Entry 3 is 16080006002, which matches the default code once its index suffix is ignored.
    EXPECT_EQ(DisplayModeIndex, 3) << "1608000600";
    EXPECT_EQ(ScreenSettings.Fullscreen, 1);
    EXPECT_EQ(ScreenSettings.ColourDepth, 16);
    EXPECT_EQ(ScreenSettings.Width, 800);
    EXPECT_EQ(ScreenSettings.Height, 600);
    EXPECT_EQ(ScreenSettings.DesignWidth, 800);
    EXPECT_EQ(ScreenSettings.DesignHeight, 600);
    EXPECT_EQ(AntiAlias.Level, 0);
    // These music defaults belong to a missing file only; an existing file with missing lines
    // gives volume 0 and mode 0.
    EXPECT_EQ(MusicVolume, 29);
    EXPECT_EQ(MusicMode, 1);
    EXPECT_EQ(MusicTrack, 0);
  }
  EXPECT_FALSE(FileExists("FIRSTINT.CFG")) << "reading writes nothing";
}

TEST_F(SettingsTest, EveryLineIsWrittenAndReadBack) {
  TKXEngine engine;
  Engine = &engine;
  // The mode line is built from the engine's state and not from DisplayModeIndex: full screen, 32
  // bits and 800 x 600 become 3208000600.
  engine.Fullscreen = 1;
  engine.Bpp = 32;
  engine.Width = 800;
  engine.Height = 600;
  Language = 1;
  ObjectDetail = TextureQuality = 1;
  MusicMode = 3;
  MusicTrack = 2;
  MusicVolume = 40;
  SoundsOn = 1;
  FontIndex = 1;
  Gamma = -7;
  MachineIndex = 2;
  MonitorAspect = 1;
  AntiAlias.Level = 4;

  StartupStep = 99;
  menu.SaveSettings();
  EXPECT_FALSE(FileExists("FIRSTINT.CFG")) << "a run whose loading did not finish stores nothing";
  StartupStep = 100;
  menu.SaveSettings();
  EXPECT_EQ(ReadSettings(), GoodFile);

  ResetSettings();
  ReadBoth();
  EXPECT_EQ(DisplayModeIndex, 4);
  EXPECT_EQ(ScreenSettings.ColourDepth, 32);
  EXPECT_EQ(Language, 1);
  EXPECT_EQ(ObjectDetail, 1);
  EXPECT_EQ(TextureQuality, 1);
  EXPECT_EQ(MusicMode, 3);
  EXPECT_EQ(MusicTrack, 0) << "the track is not read back";
  EXPECT_EQ(MusicVolume, 40);
  EXPECT_EQ(SoundsOn, 1);
  EXPECT_EQ(FontIndex, 1);
  EXPECT_EQ(Gamma, -7);
  // Loading also hands gamma to the engine, at 18 brightness units a step: -7 gives -126.
  EXPECT_EQ(engine.Brightness, -7 * 18);
  EXPECT_EQ(MachineIndex, 2);
  EXPECT_EQ(MonitorAspect, 1);
  EXPECT_EQ(AntiAlias.Level, 4);

  // A window of the same size is stored with 99 in place of the depth.
  engine.Fullscreen = 0;
  menu.WriteSettingsFile();
  EXPECT_EQ(ReadSettings()[0], "9908000600");
  ResetSettings();
  menu.ReadStartupSettings();
  EXPECT_EQ(DisplayModeIndex, 1);
  EXPECT_EQ(ScreenSettings.Fullscreen, 0);
  EXPECT_EQ(ScreenSettings.ColourDepth, 32) << "a window has the desktop's depth";
  // The engine is local to this test, so the global pointer must be cleared before it goes out of
  // scope.
  Engine = nullptr;
}

TEST_F(SettingsTest, WithoutASoundDeviceMusicAndSoundsStayOffAndShadowsAreAlwaysOff) {
  TextLines shadowOn = GoodFile;
  // GoodFile stores 0 here; a stored 1 shows that the value is ignored and not merely read as off.
  shadowOn[8] = "1";
  WriteSettings(shadowOn);
  SoundDevicePresent = 0;
  ReadBoth();
  EXPECT_EQ(MusicMode, 0);
  EXPECT_EQ(SoundsOn, 0);
  // The volume is still taken from the file, so it is not lost while the sound device is absent.
  EXPECT_EQ(MusicVolume, 40);
  for (const TFontShadow& s : FontShadows) EXPECT_EQ(s.Enabled, 0) << "whatever line 8 holds";
}

TEST_F(SettingsTest, TheFirstCommandLineParameterOverridesTheLanguage) {
  // The file's language applies first, a missing file or negative value falls back to the locale,
  // and a known first parameter overrides both. Either letter case works, and an unknown one such
  // as -x leaves the file's value: "1" stays 1.
  struct Case {
    std::vector<const char*> params;
    const char* fileLanguage;  // nullptr: no settings file
    const char* locale;
    uint8_t want;
  } cases[] = {
      {{"-G"}, "0", "en_GB.UTF-8", 1},
      {{"-g"}, nullptr, "en_GB.UTF-8", 1},
      {{"-e"}, "1", "de_DE.UTF-8", 0},
      {{"-x"}, "1", "en_GB.UTF-8", 1},
      {{"game.cfg", "-G"}, "0", "en_GB.UTF-8", 0},  // only the first parameter counts
      {{"-G", "-E"}, "0", "en_GB.UTF-8", 1},
      {{}, "-1", "de_DE.UTF-8", 1},  // negative: the locale's language
      {{}, "-1", "en_GB.UTF-8", 0},
  };
  for (const Case& c : cases) {
    // Removes the previous case's file, which would otherwise supply a language to the case that
    // wants none.
    std::filesystem::remove(dir.Path() / "FIRSTINT.CFG");
    if (c.fileLanguage) WriteSettings({"9906400480", c.fileLanguage});
    SetLocale(c.locale);
    CommandLine(c.params);
    ResetSettings();
    menu.ReadStartupSettings();
    EXPECT_EQ(Language, c.want) << (c.params.empty() ? "(none)" : c.params[0]) << " file "
                                << (c.fileLanguage ? c.fileLanguage : "(none)");
  }
}

TEST_F(SettingsTest, AModeNoLongerOfferedStartsInTheFirstEntryOfTheList) {
  // A size not in the list, a code cut short, plain text and an empty line all match nothing and
  // end at entry 0, 9906400480.
  for (const char* stored : {"3219201080", "99064004", "garbage!!!", ""}) {
    WriteSettings({stored, "0"});
    ResetSettings();
    menu.ReadStartupSettings();
    EXPECT_EQ(DisplayModeIndex, 0) << stored;
    EXPECT_EQ(ScreenSettings.Fullscreen, 0) << "the list begins with its windows";
    EXPECT_EQ(ScreenSettings.Width, 640);
    EXPECT_EQ(ScreenSettings.Height, 480);
  }
  // The index suffix of full-screen entries is not part of the comparison; the last match wins.
  DisplayModeList->Add("32080006009");
  // The stored code matches both entry 4, 32080006003, and the added entry 5, 32080006009, so 5 is
  // expected.
  WriteSettings({"3208000600"});
  menu.ReadStartupSettings();
  EXPECT_EQ(DisplayModeIndex, 5);
}

TEST_F(SettingsTest, AnEmptyModeListEndsTheProgramWithItsBox) {
  // In this style the child process starts the test binary afresh instead of only forking, which
  // matters when threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DisplayModeList->Clear();
  // The exit happens in a child process, so the test run survives it; the text is matched against
  // the child's error output.
  EXPECT_EXIT(menu.ReadStartupSettings(), testing::ExitedWithCode(1), "No valid screen-resolution");
}

TEST_F(SettingsTest, ADamagedFileGivesTheDefaultLineByLine) {
  // Each bad line falls back by itself while its neighbours are still used. Volume 50, gamma 11
  // and level 17 give 0, while 49, -10 and 16 are accepted as the ends of their ranges. "4x"
  // counts as text, not as 4, and a monitor aspect of -1 reads as 1.
  struct Case {
    const char* what;
    TextLines lines;
    uint8_t language, detail, music, volume, sounds, font, machine, aspect, level;
    int8_t gamma;
  } cases[] = {
      {"two lines", {"3208000600", "1"}, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"text for numbers",
       {"3208000600", "one", "x", "1", "3", "2", "loud", "yes", "0", "1", "dark", "2", "maybe", "4x"},
       0, 0, 3, 0, 0, 1, 2, 0, 0, 0},
      {"out of range",
       {"3208000600", "256", "2", "1", "4", "2", "50", "1", "0", "2", "11", "3", "-1", "17"},
       0, 0, 0, 0, 1, 0, 0, 1, 0, 0},
      {"in range at the ends",
       {"3208000600", "1", "1", "1", "3", "2", "49", "1", "0", "1", "-10", "2", "0", "16"},
       1, 1, 3, 49, 1, 1, 2, 0, 16, -10},
      {"empty", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WriteSettings(c.lines);
    ResetSettings();
    MonitorAspect = 0;
    ReadBoth();
    EXPECT_EQ(Language, c.language) << c.what;
    EXPECT_EQ(ObjectDetail, c.detail) << c.what;
    EXPECT_EQ(MusicMode, c.music) << c.what;
    EXPECT_EQ(MusicVolume, c.volume) << c.what;
    EXPECT_EQ(SoundsOn, c.sounds) << c.what;
    EXPECT_EQ(FontIndex, c.font) << c.what;
    EXPECT_EQ(Gamma, c.gamma) << c.what;
    EXPECT_EQ(MachineIndex, c.machine) << c.what;
    EXPECT_EQ(MonitorAspect, c.aspect) << c.what;
    EXPECT_EQ(AntiAlias.Level, c.level) << c.what;
    EXPECT_LT(DisplayModeIndex, DisplayModeList->Count()) << c.what;
  }

  // Bytes that decipher to nothing sensible: defaults, never a crash.
  std::string noise;
  // A fixed pattern keeps the test repeatable. It starts 13, 110, 207, 48, and since 97 is odd the
  // first 256 bytes take every byte value once.
  for (int i = 0; i < 300; ++i) noise.push_back(static_cast<char>((i * 97 + 13) & 0xFF));
  kktest::WriteDiskFile(dir.Path() / "FIRSTINT.CFG", noise);
  ResetSettings();
  ReadBoth();
  // The deciphered first line matches no mode, so the first entry of the list is taken.
  EXPECT_EQ(DisplayModeIndex, 0);
  EXPECT_EQ(MusicVolume, 0);
  EXPECT_LE(AntiAlias.Level, 16);
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldSettingsReadable) {
  TKXEngine engine;
  Engine = &engine;
  engine.Fullscreen = 1;
  engine.Bpp = 32;
  engine.Width = 800;
  engine.Height = 600;
  WriteSettings(GoodFile);
  StartupStep = 100;
  MusicVolume = 7;

  // The disk fills up while the new file is written: the write fails part-way.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Exceeding the file size limit raises SIGXFSZ, which by default ends the process; ignored, it
  // lets the write return an error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = old;
  // Only the soft limit is lowered, so it can be raised again afterwards. Sixteen bytes are too
  // few for the settings.
  tiny.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &tiny);
  menu.WriteSettingsFile();
  // Both limit and handler are restored before the checks, so that later file writes behave
  // normally.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(ReadSettings(), GoodFile);
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no half-written file is left behind";

  // A crash after the temporary file was written leaves it beside the old file; the old
  // one is still what is read, and the next save replaces it.
  kktest::WriteDiskFile(dir.Path() / ".FIRSTINT.CFG.tmpAbC123", "half");
  ResetSettings();
  ReadBoth();
  // Volume 40 comes from GoodFile; the 7 whose save failed was never stored.
  EXPECT_EQ(MusicVolume, 40);
  MusicVolume = 7;
  menu.WriteSettingsFile();
  EXPECT_EQ(ReadSettings()[6], "7");
  Engine = nullptr;
}

TEST_F(SettingsTest, DesignResolutionFromItsFileWithADefaultPerLine) {
  // Width and height fall back separately to 800 and 600. A width of 0 is refused while its height
  // 700 is kept, a missing second line gives 600, and 70000 does not fit the 16-bit field.
  struct Case {
    TextLines lines;
    uint16_t w, h;
  } cases[] = {{{"1024", "768"}, 1024, 768}, {{"0", "700"}, 800, 700}, {{"640"}, 640, 600}, {{"x", "70000"}, 800, 600}};
  for (const Case& c : cases) {
    StringList l;
    for (const auto& s : c.lines) l.Add(s);
    TEncrypt().SaveList("DEFRESO.TXT", 0, l, BaseSeed, false, true);
    menu.ReadStartupSettings();
    EXPECT_EQ(ScreenSettings.DesignWidth, c.w);
    EXPECT_EQ(ScreenSettings.DesignHeight, c.h);
  }
}

// ApplyDisplayMode on an engine started windowed at 800 x 600 on the recording device
// (desktop 1024 x 768 x 32; modes 640 x 480 and 800 x 600 in 16 and 32 bits).
class DisplayModeTest : public SettingsTest {
 protected:
  void SetUp() override {
    // Has to run first: it fills the mode list and desktop size, and its ResetSettings clears
    // ScreenSettings, which would wipe the design size set below.
    SettingsTest::SetUp();
    engine = std::make_unique<TKXEngine>();
    Engine = engine.get();
    engine->Fullscreen = 0;
    engine->Width = 800;
    engine->Height = 600;
    ASSERT_EQ(engine->Start(), S_OK);
    if (!Camera) Camera = new TCamera();
    ScreenSettings.DesignWidth = 800;
    ScreenSettings.DesignHeight = 600;
    // Makes the font scales 1.5 times the picture scales, so the two cannot be mistaken for each
    // other.
    FontSizePercent = 150;
  }
  void TearDown() override {
    Engine = nullptr;
    // The engine goes while the device script, a member, still exists, and before the base class
    // deletes the mode list.
    engine.reset();
    delete Camera;
    Camera = nullptr;
    SettingsTest::TearDown();
  }
  // Tests compare this with a count taken beforehand, so resets from earlier steps do not matter.
  int Resets() { return engine->Device->ResetCount(); }
  D3DMULTISAMPLE_TYPE DeviceSamples() { return engine->CurrentDeviceInfo().MultiSampleType; }

  kktest::DeviceScript script{DeviceBackend::Recording};
  std::unique_ptr<TKXEngine> engine;
};

TEST_F(DisplayModeTest, ForceResetsInTheCurrentModeWithTheLevelAndSetsTheScales) {
  AntiAlias.Level = 4;
  AntiAlias.PendingLevel = 2;  // only the options' choice; Force keeps the level
  const int before = Resets();
  // An empty code with force set keeps the current size and window state but still resets the
  // device once.
  menu.ApplyDisplayMode("", true);
  EXPECT_EQ(Resets(), before + 1);
  EXPECT_EQ(AntiAlias.Level, 4);
  EXPECT_EQ(DeviceSamples(), 4);
  EXPECT_EQ(engine->PresentParams.MultiSampleType, 4);
  EXPECT_EQ(engine->Width, 800);
  EXPECT_EQ(engine->Fullscreen, 0);
  EXPECT_FLOAT_EQ(ScaleX, 1.0f);
  EXPECT_FLOAT_EQ(FontScaleX, 1.5f);
  EXPECT_EQ(MonitorAspect, 0);

  AntiAlias.Level = 1;  // 1 also means off
  menu.ApplyDisplayMode("", true);
  EXPECT_EQ(DeviceSamples(), 0);
}

TEST_F(DisplayModeTest, OnlyAChangeResetsTheDevice) {
  AntiAlias.Level = AntiAlias.PendingLevel = 0;
  int before = Resets();
  menu.ApplyDisplayMode("9908000600", false);
  EXPECT_EQ(Resets(), before) << "leaving the graphics screen unchanged";

  // PendingLevel is what the options screen has chosen; applying without force copies it to Level,
  // and the difference alone is enough for a reset.
  AntiAlias.PendingLevel = 2;
  menu.ApplyDisplayMode("9908000600", false);
  EXPECT_EQ(Resets(), before + 1) << "a changed level alone resets in the same mode";
  EXPECT_EQ(AntiAlias.Level, 2);
  EXPECT_EQ(DeviceSamples(), 2);
  EXPECT_EQ(engine->Width, 800);

  before = Resets();
  menu.ApplyDisplayMode("9906400480", false);
  EXPECT_EQ(Resets(), before + 1);
  EXPECT_EQ(engine->Width, 640);
  EXPECT_EQ(engine->Fullscreen, 0);
  // The window is centred on the 1024 x 768 desktop, at 192, 144.
  EXPECT_EQ(engine->WindowX, (1024 - 640) / 2);
  EXPECT_EQ(engine->WindowY, (768 - 480) / 2);
  // Scales are the engine's size over the design size: 640 / 800 and 480 / 600 both give 0.8, and
  // the font's 150 percent makes that 1.2.
  EXPECT_FLOAT_EQ(ScaleX, 0.8f);
  EXPECT_FLOAT_EQ(ScaleY, 0.8f);
  EXPECT_FLOAT_EQ(FontScaleY, 1.2f);

  menu.ApplyDisplayMode("16064004800", false);
  EXPECT_EQ(engine->Fullscreen, 1);
  EXPECT_EQ(engine->Bpp, 16);
  before = Resets();
  menu.ApplyDisplayMode("32064004801", false);
  EXPECT_EQ(Resets(), before + 1) << "another depth of the same size";
  EXPECT_EQ(engine->Bpp, 32);

  // The desktop is 4:3, so the engine's own aspect is used.
  EXPECT_EQ(MonitorAspect, 0);
  EXPECT_FLOAT_EQ(Camera->Aspect, 640.0f / 480.0f);
}

TEST_F(DisplayModeTest, ARefusedModeKeepsTheEngineSizeForTheScales) {
  menu.ApplyDisplayMode("3212801024", false);  // no such full-screen mode
  EXPECT_EQ(engine->Width, 800);
  // Had the refused width been used, the scale would be 1280 / 800 = 1.6.
  EXPECT_FLOAT_EQ(ScaleX, 1.0f);
}

TEST_F(DisplayModeTest, MonitorAspectFromTheFileSetsTheDesktopProjectionInFullScreen) {
  // Full screen comes first, because a window would keep the engine's own aspect whatever the file
  // says.
  menu.ApplyDisplayMode("32080006003", false);
  ::DesktopWidth = 1280;
  ::DesktopHeight = 720;
  WriteSettings(GoodFile);
  // The desktop has changed since the mode was applied, so the wide aspect below shows that
  // loading sets the projection again.
  menu.LoadSettings();
  EXPECT_EQ(MonitorAspect, 1);
  EXPECT_FLOAT_EQ(Camera->Aspect, 1280.0f / 720.0f);
  EXPECT_EQ(Camera->FarZ, 1700.0f);
}

}  // namespace
