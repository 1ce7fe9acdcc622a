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

struct Recording {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
};

Recording ReadWaveOutput(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Recording r;
  auto u16 = [&](size_t i) { return static_cast<uint32_t>(b[i] | (b[i + 1] << 8)); };
  auto u32 = [&](size_t i) { return u16(i) | (u16(i + 2) << 16); };
  for (size_t i = 12; i + 8 <= b.size();) {
    const uint32_t len = u32(i + 4);
    if (!std::memcmp(&b[i], "fmt ", 4)) {
      r.channels = static_cast<int>(u16(i + 10));
      r.rate = static_cast<int>(u32(i + 12));
    } else if (!std::memcmp(&b[i], "data", 4)) {
      const size_t end = std::min(b.size(), i + 8 + static_cast<size_t>(len));
      for (size_t k = i + 8; k + 1 < end; k += 2) r.samples.push_back(static_cast<int16_t>(u16(k)));
      break;
    }
    i += 8 + len + (len & 1);
  }
  return r;
}

TEST(SoundPitch, FrequencyIsThePlaybackRate) {
  kktest::TempDir dir;
  const auto out = dir.Path() / "out.wav";
  const auto conf = dir.Path() / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                      << "[wave]\nfile = " << out.string() << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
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
  const Recording r = ReadWaveOutput(out);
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
