// The generated sounds and music: what DATAS holds, that it loads and plays through the
// engine, that loops are seamless and that the generator's output is reproducible.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "datagen/sound/gen_music.h"
#include "datagen/sound/gen_sounds.h"
#include "framework/u_Encrypt.h"
#include "framework/u_music.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/vorbis_memory.h"
#include "support/audio_fixtures.h"
#include "support/temp_tree.h"

using namespace plat;
namespace snd = dg::sounds;

namespace {

// Follows the sound data from the generator to the speaker: the stored files are deciphered and
// their formats checked, then loaded and played by the engine, and finally the generator itself is
// tested for smooth loops and repeatable output. Lines reads an enciphered text list and
// MachineSoundPaths names the machine sound files that should exist. The paths are relative, so
// tests that read stored files first make the DATAS directory current through a guard object.
std::vector<std::string> Lines(const std::string& winPath) {
  TEncrypt e;
  StringList l;
  e.LoadList(winPath, 1, l, FixedBaseSeed, false, true);
  return l.Lines();
}

// Each machine numbers its own sounds from 0 without gaps, so one with three has 0.ZQV, 1.ZQV and
// 2.ZQV. The order matters to the playback test, which loads the files in this sequence and then
// addresses them by slot.
std::vector<std::string> MachineSoundPaths() {
  std::vector<std::string> paths;
  for (const auto& m : snd::DemoMachines())
    for (int n = 0; n < m.ownSounds; ++n) paths.push_back("SOUNDS\\" + std::string(m.name) + "\\" + std::to_string(n) + ".ZQV");
  return paths;
}

TEST(SoundData, DatasHoldsTheSoundSetAndTheRequiredFilesAreListed) {
  kktest::CurrentDirGuard cd(KK_DATAS_DIR);
  TEncrypt e;
  StringList menu;
  e.ListFiles("Sounds\\S*.ZQV", menu);
  EXPECT_EQ(menu.Count(), 6) << "exactly S0 .. S5, or the machine slots would shift";

  const auto list = Lines("FILELIST.TXT");
  auto listed = [&](const std::string& p) { return std::find(list.begin(), list.end(), p) != list.end(); };
  for (const char* p : {"SOUNDS\\X.ZQV", "SOUNDS\\S0.ZQV", "SOUNDS\\S5.ZQV", "SOUNDS\\X\\0.ZQV", "MUSIC\\0.OGG",
                        "MUSIC\\1.OGG"})
    EXPECT_TRUE(listed(p)) << p;
  EXPECT_FALSE(listed("SOUNDS\\M1REEL3\\0.ZQV")) << "machine sounds have the fallback";

  std::vector<std::string> all = {"SOUNDS\\X.ZQV", "SOUNDS\\X\\0.ZQV"};
  for (int n = 0; n < 6; ++n) all.push_back("SOUNDS\\S" + std::to_string(n) + ".ZQV");
  for (const auto& p : MachineSoundPaths()) all.push_back(p);
  for (const auto& p : all) {
    PcmWave w;
    const auto bytes = LoadDecipheredFile(p, FixedBaseSeed);
    ASSERT_EQ(DecodeWave(bytes.data(), bytes.size(), w), S_OK) << p;
    EXPECT_EQ(w.sampleRate, 22050) << p;
    EXPECT_EQ(w.channels, 1) << p;
    EXPECT_EQ(w.bitsPerSample, 16) << p;
  }
  EXPECT_FALSE(FileExists("SOUNDS\\M2REEL4\\16.ZQV")) << "that machine takes the fallback for 16 .. 22";

  for (const char* p : {"MUSIC\\0.OGG", "MUSIC\\1.OGG"}) {
    const auto bytes = LoadDecipheredFile(p, FixedBaseSeed);
    OggVorbis_File f;
    ASSERT_EQ(OpenVorbisFromMemory(bytes.data(), bytes.size(), &f), 0) << p;
    // In libvorbisfile -1 means the current stream for ov_info and the whole file for
    // ov_time_total. The length may lie between 28 and 32 seconds.
    EXPECT_EQ(ov_info(&f, -1)->rate, 44100) << p;
    EXPECT_EQ(ov_info(&f, -1)->channels, 2) << p;
    EXPECT_NEAR(ov_time_total(&f, -1), 30.0, 2.0) << p;
    ov_clear(&f);
  }
}

TEST(SoundData, TheGeneratedSetLoadsAndPlaysThroughTheEngine) {
  if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device";
  kktest::CurrentDirGuard cd(KK_DATAS_DIR);
  TKXMusicEngine engine;
  ASSERT_EQ(engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), S_OK);
  // The slot plan: X in 1, the menu sounds in 2 .. 7, a machine's sounds from 8.
  ASSERT_EQ(engine.LoadSoundFromFile("SOUNDS\\X.ZQV", 1, 1, FixedBaseSeed, false, true), S_OK);
  for (int n = 0; n < 6; ++n)
    ASSERT_EQ(engine.LoadSoundFromFile("SOUNDS\\S" + std::to_string(n) + ".ZQV", n + 2, 1, FixedBaseSeed, false, true), S_OK);
  // Slot 0 leaves the choice of slot to the engine. With 1 to 7 taken, the first machine sound
  // lands in 8 and the next in 9, the two played below.
  for (const auto& p : MachineSoundPaths())
    ASSERT_EQ(engine.LoadSoundFromFile(p, 0, 1, FixedBaseSeed, false, true), S_OK) << p;
  ASSERT_EQ(engine.LoadSoundFromFile("SOUNDS\\X\\0.ZQV", 0, 1, FixedBaseSeed, false, true), S_OK);
  EXPECT_EQ(engine.PlaySound(0x4080, 8), S_OK);
  // The huge repeat count keeps the sound running, so the query after PlaySound cannot miss it by
  // the sound having ended.
  engine.SetSoundRepeats(999999999, 9);  // M1REEL3's reel run
  EXPECT_EQ(engine.PlaySound(0x4080, 9), S_OK);
  EXPECT_TRUE(engine.IsSoundPlaying(9));
  engine.StopSound(0);

  // Both the load and the playback use music slot 1 for each track, so a track is stopped before
  // the next one takes its place.
  for (int k = 0; k < dg::music::TrackCount; ++k) {
    ASSERT_EQ(engine.LoadOggFromFile("MUSIC\\" + std::to_string(k) + ".OGG", 1, 1, FixedBaseSeed, false, true), S_OK);
    ASSERT_EQ(engine.PlayOgg(1), S_OK);
    kktest::PumpOnceAndWait(0);
    EXPECT_TRUE(engine.IsOggPlaying(1)) << "track " << k << " starts";
    // The condition is never true, so the pump runs for the full 300 ms. A track whose buffers
    // were not refilled could start well and still fall silent in that time.
    kktest::PumpUntil([] { return false; }, 300);  // 300 ms of timer refills
    EXPECT_TRUE(engine.IsOggPlaying(1)) << "track " << k << " keeps playing";
    engine.StopOgg(1);
  }
}

// The wrap of a loop is no harder a step than the sound has anywhere inside.
TEST(SoundData, LoopsAreSeamless) {
  for (const auto& m : snd::DemoMachines())
    for (int n = 0; n < snd::MachineSoundCount; ++n) {
      if (!snd::IsLoop(m.family, n)) continue;
      const auto s = snd::MachineSound(m, n);
      // Besides catching a sound that came out too short, this has to come before front() and
      // back(), which are undefined on an empty signal.
      ASSERT_GT(s.size(), 1000u);
      float inner = 0.0f;
      for (size_t i = 1; i < s.size(); ++i) inner = std::max(inner, std::fabs(s[i] - s[i - 1]));
      // When a loop repeats, the last sample is followed by the first. If the largest inner step
      // is 0.08, ending on 0.05 and starting on 0.02 passes with a step of 0.03, while starting on
      // -0.05 fails with 0.10 and would be heard as a click.
      EXPECT_LE(std::fabs(s.front() - s.back()), inner) << m.name << " sound " << n;
    }
}

TEST(SoundData, GenerationIsReproducible) {
  const auto& m = snd::DemoMachines()[3];
  // The sound is generated twice from scratch, so state carried over from one call to the next,
  // such as a running random sequence, would show as a difference.
  for (int n : {1, 5, 10})
    EXPECT_EQ(dg::synth::WaveFile(snd::MachineSound(m, n)), dg::synth::WaveFile(snd::MachineSound(m, n)));
  const auto track = dg::music::RenderTrack(0);
  // Two seconds at 44100 samples for two interleaved channels, 176400 values; the track must be at
  // least that long. Encoding them twice and comparing whole files also covers the Ogg framing,
  // where a random stream serial number would break equality.
  dg::synth::Signal head(track.begin(), track.begin() + 2 * 44100 * 2);
  EXPECT_EQ(dg::synth::EncodeOggVorbis(head, 2, 44100, dg::music::Quality),
            dg::synth::EncodeOggVorbis(head, 2, 44100, dg::music::Quality));
}

}  // namespace
