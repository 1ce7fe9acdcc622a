// The data lists (machines, list counts, exit pictures), the menu sounds and the
// background music: its modes, the random draw, restarts and the start time-out.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "datagen/datagen.h"
#include "framework/u_Encrypt.h"
#include "framework/u_music.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"
#include "support/audio_fixtures.h"
#include "support/temp_tree.h"

using namespace plat;
using TextLines = std::vector<std::string>;

namespace {

// Runs the menu's loading code against small data trees in a temporary directory and checks the
// globals it leaves behind. One half writes list files, calls LoadDataLists and compares counts
// and settings; the other writes enciphered sounds and tracks and drives LoadSounds,
// PlayMusicTrack and UpdateMusic on an engine object. The files are found by relative names, so
// both fixtures make the temporary directory current, and both set BaseSeed before a file is
// written. Inputs and results are globals that outlive a test, so a test sets those it depends on
// before the load.
class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BaseSeed = FixedBaseSeed;
    dg::BeginOutput(dir.Str());
  }
  void TearDown() override {
    // The list is a global; clearing the pointer after the delete keeps the next test from
    // reaching a dead object.
    delete MachineList;
    MachineList = nullptr;
  }
  void List(const std::string& name, const TextLines& lines) { dg::EmitLines(name, lines, dg::Req::Optional); }
  // For tests that write all their files first. The tests that loop over cases call LoadDataLists
  // directly, because they write again between loads.
  void Load() {
    dg::FinishOutput();
    menu.LoadDataLists();
  }
  kktest::TempDir dir;
  // Must stay declared after dir: it is built from dir's path and destroyed first, so the old
  // current directory is back before the temporary one goes.
  kktest::CurrentDirGuard cd{dir.Path()};
  TMenu menu;
};

TEST_F(ListsTest, MachinesAreListedSortedWithoutRegardToCase) {
  // Two of the five names must drop out, the one with a leading dot and the one ending in .cht,
  // while A.TXT shows that the extension counts in capitals too.
  for (const char* m : {"b.txt", "A.TXT", "c.txt", ".hidden.txt", "D.cht"}) dg::Emit(std::string("Machines\\") + m, {'x'}, dg::Req::Optional);
  // Index 2 would be valid for three machines, so the 0 expected below comes from a reset, not
  // from a range check.
  MachineIndex = 2;
  Load();
  ASSERT_NE(MachineList, nullptr);
  EXPECT_EQ(MachineList->Lines(), (TextLines{"A.TXT", "b.txt", "c.txt"}));
  EXPECT_EQ(MachineIndex, 0);
}

TEST_F(ListsTest, NoMachineEndsTheProgramSilently) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dg::EmitFolder("MACHINES");
  // The pattern matches only empty error output, so one printed message would fail the test even
  // with exit code 1.
  EXPECT_EXIT(Load(), testing::ExitedWithCode(1), "^$");
}

TEST_F(ListsTest, CountsFollowTheLanguageBlocksAndIgnoreALastEmptyLine) {
  dg::Emit("Machines\\M.txt", {'x'}, dg::Req::Optional);
  struct Case {
    const char* what;
    // No value means that the file is absent, which is a different case from a file without lines.
    std::optional<TextLines> langs;
    TextLines music;
    // Music and mesh lines are shared out among the languages: 6 music lines for 2 languages give
    // 3 tracks, for 1 language 6. Font lines are not divided.
    uint8_t languages, tracks, levels, fonts;
  } cases[] = {
      {"two languages", TextLines{"ENGLISH", "DEUTSCH"}, {"A", "B", "C", "D", "E", "F"}, 2, 3, 1, 2},
      {"a seventh, empty line", TextLines{"ENGLISH", "DEUTSCH", ""}, {"A", "B", "C", "D", "E", "F", ""}, 2, 3, 1, 2},
      {"no language list", std::nullopt, {"A", "B", "C", "D", "E", "F"}, 1, 6, 2, 2},
      {"one language", TextLines{"ENGLISH"}, {"A", "B", "C"}, 1, 3, 2, 2},
  };
  for (const Case& c : cases) {
    // Without this the third case would still find the list written by the second.
    std::filesystem::remove(dir.Path() / "LANGS.TXT");
    if (c.langs) List("LANGS.TXT", *c.langs);
    List("MUSIC.TXT", c.music);
    List("MESHES.TXT", {"HIGH", "HOCH"});
    List("FONTS.TXT", {"DEJAVU", "DEJAVUC", ""});
    menu.LoadDataLists();
    EXPECT_EQ(LanguageCount, c.languages) << c.what;
    EXPECT_EQ(MusicTrackCount, c.tracks) << c.what;
    EXPECT_EQ(DetailLevelCount, c.levels) << c.what;
    EXPECT_EQ(TextureLevelCount, 0) << c.what << ": no TEXTURES.TXT";
    EXPECT_EQ(FontCount, c.fonts) << c.what;
  }
}

TEST_F(ListsTest, ListsWithoutLinesNeverDivideByZeroAndUnknownLanguagesFallBack) {
  dg::Emit("Machines\\M.txt", {'x'}, dg::Req::Optional);
  // These files exist but hold no bytes. Languages and fonts then still count one each, while the
  // tracks stay at zero.
  for (const char* f : {"LANGS.TXT", "MUSIC.TXT", "FONTS.TXT"}) dg::Emit(f, {}, dg::Req::Optional);
  Language = 1;
  Load();
  EXPECT_EQ(LanguageCount, 1);
  EXPECT_EQ(MusicTrackCount, 0);
  EXPECT_EQ(FontCount, 1);
  EXPECT_EQ(Language, 0) << "a language the lists do not hold";
}

TEST_F(ListsTest, ExitPictureSettings) {
  dg::Emit("Machines\\M.txt", {'x'}, dg::Req::Optional);
  // The lines are, in order, the picture count, the seconds for a picture, the seconds for the
  // last one and the stay flag. An unreadable count becomes 0; unreadable, negative or missing
  // seconds become 5. The flag takes "true" in either case, but not with a trailing blank.
  struct Case {
    std::optional<TextLines> lines;
    uint8_t pictures;
    uint16_t seconds, last;
    uint8_t stay;
  } cases[] = {
      {TextLines{"3", "3", "5", "FALSE"}, 3, 3, 5, 0},
      {TextLines{"2", "x", "7", "true"}, 2, 5, 7, 1},
      {TextLines{"many", "4", "-1", "TRUE "}, 0, 4, 5, 0},
      {TextLines{"1"}, 1, 5, 5, 0},
      {std::nullopt, 0, 9, 9, 1},  // no file: only the count is set
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.Path() / "SPLASH.TXT");
    if (c.lines) List("SPLASH.TXT", *c.lines);
    // 9 and 1 differ from the fallbacks 5 and 0, so a value left alone can be told from one set to
    // its default.
    ExitPictureSeconds = LastExitPictureSeconds = 9;
    StayAfterExitPictures = 1;
    menu.LoadDataLists();
    EXPECT_EQ(ExitPicturesLeft, c.pictures);
    EXPECT_EQ(ExitPictureSeconds, c.seconds);
    EXPECT_EQ(LastExitPictureSeconds, c.last);
    EXPECT_EQ(StayAfterExitPictures, c.stay);
  }
}

// Menu sounds and music on the null audio device, tracks of 1.5 s at distinct pitches.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp early and TearDown still runs, so TearDown has to cope with an engine
    // that was never made.
    if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
    BaseSeed = FixedBaseSeed;
    engine = std::make_unique<TKXMusicEngine>();
    ASSERT_EQ(engine->Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), S_OK);
    MusicEngine = engine.get();
    SoundDevicePresent = 1;
    MusicTrack = 0;
    MusicMode = 1;
    MusicVolume = 29;
    MusicTrackCount = 4;
  }
  void TearDown() override {
    // The global is only a borrowed pointer; engine owns the object, so the global is cleared
    // first.
    MusicEngine = nullptr;
    engine.reset();
    MusicTrack = MusicMode = 0;
    SetFixedStep(0);
  }
  // File names count from 0 but MusicTrack from 1: MUSIC\0.OGG is track 1.
  void Tracks(int n, double seconds = 1.5) {
    for (int k = 0; k < n; ++k)
      kktest::WriteEnciphered(dir.Path(), "MUSIC\\" + std::to_string(k) + ".OGG", kktest::SineOgg(seconds, 200.0 + 100 * k));
  }
  bool Playing() { return engine->IsOggPlaying(1); }

  kktest::TempDir dir;
  kktest::CurrentDirGuard cd{dir.Path()};
  std::unique_ptr<TKXMusicEngine> engine;
  TMenu menu;
};

TEST_F(MusicTest, MenuSoundsGoIntoSlotsOneToSevenAndTheFirstTrackStarts) {
  const kktest::Bytes wav = kktest::SineWave(0.05);
  kktest::WriteEnciphered(dir.Path(), "SOUNDS\\X.ZQV", wav);
  for (int n = 0; n < 6; ++n) kktest::WriteEnciphered(dir.Path(), "SOUNDS\\S" + std::to_string(n) + ".ZQV", wav);
  Tracks(1);
  // With a single track the random draw can only give 1, which makes the check on MusicTrack
  // certain.
  MusicTrackCount = 1;
  menu.LoadSounds();
  EXPECT_EQ(MenuSoundCount, 6);
  EXPECT_EQ(engine->SoundCount, 7);
  EXPECT_EQ(MusicTrack, 1);
  EXPECT_TRUE(Playing());

  // Without a sound device nothing is loaded and no music starts.
  engine = std::make_unique<TKXMusicEngine>();
  ASSERT_EQ(engine->Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), S_OK);
  // The assignment to engine destroyed the first object, so the global must be moved to the new
  // one before the menu uses it.
  MusicEngine = engine.get();
  SoundDevicePresent = 0;
  MusicTrack = 0;
  menu.LoadSounds();
  EXPECT_EQ(engine->SoundCount, 0);
  EXPECT_EQ(MusicTrack, 0);
}

TEST_F(MusicTest, AFixedModePlaysItsTrackAndRestartsItWhenItEnds) {
  std::filesystem::create_directories(dir.Path() / "MUSIC");
  kktest::WriteEnciphered(dir.Path(), "MUSIC\\1.OGG", kktest::SineOgg(1.5));  // the only track there
  // Modes from 2 up name a fixed track, one less than the mode: mode 3 is track 2, stored as
  // MUSIC\1.OGG.
  MusicMode = 3;
  menu.LoadSounds();
  EXPECT_EQ(MusicTrack, 2);
  ASSERT_TRUE(Playing());

  menu.UpdateMusic();
  EXPECT_TRUE(Playing()) << "a playing track is left alone";
  engine->StopOgg(1);  // the track ended (or a mode change stopped it)
  menu.UpdateMusic();
  EXPECT_TRUE(Playing());
  EXPECT_EQ(MusicTrack, 2);
  EXPECT_EQ(MusicMode, 3);

  // MusicTrack alone decides here, since MusicMode still holds 3.
  MusicTrack = 0;  // music off: nothing restarts it
  engine->StopOgg(1);
  menu.UpdateMusic();
  EXPECT_FALSE(Playing());
}

TEST_F(MusicTest, RandomModeDrawsEveryTrackFromTheProgramGenerator) {
  Tracks(4);
  RandSeed = 4711;
  uint32_t seed = 4711;
  std::set<int> seen;
  for (int i = 0; i < 12; ++i) {
    RandSeed = seed;
    const int want = Random(4) + 1;
    // Random moved the generator on, so the seed is put back to let the menu make the same draw.
    RandSeed = seed;
    if (i == 0)
      menu.LoadSounds();
    else {
      engine->StopOgg(1);
      menu.UpdateMusic();
    }
    // The next round starts where the menu left the generator, so the expected draws stay in step
    // with it.
    seed = RandSeed;
    EXPECT_EQ(MusicTrack, want) << "draw " << i;
    EXPECT_TRUE(Playing());
    seen.insert(MusicTrack);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(MusicMode, 1);
}

TEST_F(MusicTest, TheVolumeSettingGivesTheEngineVolume) {
  Tracks(1);
  MusicTrackCount = 1;
  menu.PlayMusicTrack(2);
  ASSERT_TRUE(Playing());
  int32_t volume = 0;
  engine->OggSegments[0]->Buffer->GetVolume(&volume);
  // The setting counts from 0 in steps of two: (29 + 1) * 2 = 60.
  EXPECT_EQ(volume, TKXMusicEngine::VolumeToBuffer(60)) << "setting 29 is engine volume 60";
}

TEST_F(MusicTest, ATrackThatDoesNotStartOrIsMissingSwitchesTheMusicOff) {
  SetFixedStep(16);
  Tracks(1, 0.05);  // ends within the first chunks: it never reports playing
  const uint32_t before = GetTickCount();
  menu.PlayMusicTrack(2);
  EXPECT_GE(GetTickCount() - before, 5000u) << "waited the five seconds";
  EXPECT_EQ(MusicTrack, 0);
  EXPECT_EQ(MusicMode, 0);

  // The first failure left the mode at 0; a fresh non-zero value is needed to show that the
  // missing file clears it again.
  MusicMode = 5;
  menu.PlayMusicTrack(5);  // MUSIC\3.OGG does not exist
  EXPECT_EQ(MusicTrack, 0);
  EXPECT_EQ(MusicMode, 0);
}

}  // namespace
