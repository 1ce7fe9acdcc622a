#include "support/audio_fixtures.h"

#include <SDL.h>

#include <cmath>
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
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<float>(0.5 * std::sin(2 * M_PI * hz * (c + 1) * i / rate));
  return dg::synth::EncodeOggVorbis(s, channels, rate, 0.3f);
}

Bytes DecodeOggPcm(const Bytes& ogg) {
  OggVorbis_File f;
  if (plat::OpenVorbisFromMemory(ogg.data(), ogg.size(), &f) != 0) throw std::runtime_error("not ogg");
  Bytes out;
  char buf[4096];
  for (;;) {
    long n = ov_read(&f, buf, sizeof buf, 0, 2, 1, nullptr);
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
  e.ProcessStream(b, 0, false, e.NameSeed(winPath, FixedBaseSeed, false));
  std::string rel = winPath;
  for (char& c : rel)
    if (c == '\\') c = '/';
  const auto p = dir / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

bool AudioAvailable() {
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
