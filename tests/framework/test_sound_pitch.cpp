// A sound slot's frequency is the playback rate in Hz: measured on OpenAL Soft's wave
// writer, which this program selects through its own configuration file before the first
// OpenAL call, a 1 kHz tone recorded at 22,050 Hz sounds at 2 kHz when played at 44,100 Hz.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "framework/u_music.h"
#include "support/audio_fixtures.h"
#include "support/temp_tree.h"

using namespace plat;

namespace {

TEST(SoundPitch, FrequencyIsThePlaybackRate) {
  kktest::TempDir dir;
  const auto out = dir.Path() / "out.wav";
  kktest::UseWaveWriter(out);
  {
    TKXMusicEngine engine;
    if (engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO) != S_OK) GTEST_SKIP() << "no wave writer";
    const auto wav = kktest::SineWave(0.4, 1000.0, 22050);
    ASSERT_EQ(engine.LoadSoundFromStream(wav, static_cast<int>(wav.size()), false, 0), S_OK);
    engine.SetSoundFrequency(44100, 1);
    ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
    ASSERT_TRUE(kktest::PumpUntil([&] { return !engine.IsSoundPlaying(1); }, 5000));
    SDL_Delay(100);
  }
  const kktest::Recording r = kktest::ReadWaveOutput(out);
  ASSERT_EQ(r.channels, 2);
  ASSERT_EQ(r.rate, 44100);
  // Rising zero crossings of the left channel where the tone sounds.
  size_t first = 0, last = 0, rises = 0;
  for (size_t i = 0; i < r.samples.size(); i += 2)
    if (std::abs(r.samples[i]) > 2000) {
      if (!first) first = i;
      last = i;
    }
  for (size_t i = first + 2; i <= last; i += 2)
    if (r.samples[i - 2] < 0 && r.samples[i] >= 0) ++rises;
  ASSERT_GT(last, first);
  const double seconds = static_cast<double>(last - first) / 2 / r.rate;
  EXPECT_NEAR(seconds, 0.2, 0.03) << "twice as fast, half as long";
  EXPECT_NEAR(rises / seconds, 2000.0, 100.0);
}

}  // namespace
