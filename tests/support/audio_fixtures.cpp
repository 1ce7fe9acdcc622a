/*
 * Synthesises sine-based WAV and Ogg Vorbis data, writes enciphered data files, and captures what
 * OpenAL Soft plays so that it can be examined as samples. Generated bytes can go through
 * WriteEnciphered to disk, while DecodeOggPcm turns Ogg bytes back into PCM for comparison. For
 * capture, UseWaveWriter has to run before anything opens the audio device, AudioAvailable
 * included, and ReadWaveOutput then parses the resulting file.
 */
#include "support/audio_fixtures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "framework/u_Encrypt.h"
#include "platform/vorbis_memory.h"
#include "platform/window.h"

namespace kktest {

Bytes SineWave(double seconds, double hz, int rate) {
  dg::synth::Signal s(dg::synth::Samples(seconds, rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate));
  return dg::synth::WaveFile(s, rate);
}

Bytes SineOgg(double seconds, double hz, int channels) {
  const int rate = dg::synth::MusicRate;
  const size_t frames = dg::synth::Samples(seconds, rate);
  dg::synth::Signal s(frames * static_cast<size_t>(channels));
  // Samples are interleaved, and channel c carries (c + 1) times hz, so 440 gives 440 Hz left and
  // 880 Hz right and swapped channels can be told apart.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<float>(0.5 * std::sin(2 * M_PI * hz * (c + 1) * i / rate));
  return dg::synth::EncodeOggVorbis(s, channels, rate, 0.3f);
}

Bytes ToneOgg(const std::vector<double>& hz, double seconds) {
  const int rate = dg::synth::MusicRate;
  // Four bytes make one 16-bit stereo frame, so each entry of hz lasts exactly one decoded chunk.
  // Too few entries for the duration make hz.at throw.
  const size_t frames = dg::synth::Samples(seconds, rate), chunkFrames = TOggSegment::ChunkBytes / 4;
  dg::synth::Signal s(frames * 2);
  double phase = 0;  // continuous across the tone changes
  uint32_t noise = 1;  // a little noise, so that the stream fills many Ogg pages
  for (size_t i = 0; i < frames; ++i) {
    phase += 2 * M_PI * hz.at(i / chunkFrames) / rate;
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits scale to -0.05..0.05, keeping the sum with the 0.5 sine within full scale.
    const double n = 0.1 * (static_cast<double>(noise >> 8) / (1u << 24) - 0.5);
    s[2 * i] = s[2 * i + 1] = static_cast<float>(0.5 * std::sin(phase) + n);
  }
  return dg::synth::EncodeOggVorbis(s, 2, rate, 0.3f);
}

Bytes DecodeOggPcm(const Bytes& ogg) {
  OggVorbis_File f;
  if (plat::OpenVorbisFromMemory(ogg.data(), ogg.size(), &f) != 0) throw std::runtime_error("not ogg");
  Bytes out;
  char buf[4096];
  for (;;) {
    // Requests little-endian, 16-bit, signed samples.
    long n = ov_read(&f, buf, sizeof buf, 0, 2, 1, nullptr);
    // A hole is a recoverable gap in the stream; other negative results end decoding like end of
    // stream, keeping the PCM so far.
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ov_clear(&f);
  return out;
}

void WriteEnciphered(const std::filesystem::path& dir, const std::string& winPath, const Bytes& bytes) {
  TEncrypt e;
  Bytes b = bytes;
  // The seed comes from the backslash form of the path, so it is taken before the separators are
  // converted for the host.
  e.ProcessStream(b, 0, false, e.NameSeed(winPath, FixedBaseSeed, false));
  std::string rel = winPath;
  for (char& c : rel)
    if (c == '\\') c = '/';
  const auto p = dir / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void UseWaveWriter(const std::filesystem::path& out) {
  const auto conf = out.parent_path() / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                      << "[wave]\nfile = " << out.string() << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
}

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
      // A declared length beyond the end of the file is cut to the bytes present.
      const size_t end = std::min(b.size(), i + 8 + static_cast<size_t>(len));
      for (size_t k = i + 8; k + 1 < end; k += 2) r.samples.push_back(static_cast<int16_t>(u16(k)));
      break;
    }
    // RIFF chunks are padded to even size: a length of 5 advances 8 + 5 + 1 = 14 bytes.
    i += 8 + len + (len & 1);
  }
  return r;
}

bool AudioAvailable() {
  // The device is tried once per process; later calls repeat that first answer.
  static const bool available = plat::AudioDevice::Open() != nullptr;
  return available;
}

bool PumpOnceAndWait(int waitMs) {
  plat::MSG m;
  bool any = false;
  while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
    plat::DispatchMessage(&m);
    any = true;
  }
  SDL_Delay(static_cast<Uint32>(waitMs));
  return any;
}

}  // namespace kktest
