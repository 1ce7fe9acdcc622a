/*
 * Builds sounds by adding tones and noise bursts into float sample buffers, then turns a buffer
 * into WAV or Ogg Vorbis bytes. RenderTone and RenderNoise compute the samples and pass each with
 * its absolute index to a callback; the plain Add functions drop indices outside the buffer, the
 * wrapped ones fold them round a loop. Since everything is added, overlapping sounds can exceed
 * 1.0, so levels are set with Normalize or a gain before encoding.
 */
#include "datagen/sound/synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dg::synth {

namespace {

constexpr double Pi = 3.14159265358979323846;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Low half first, which with Put16 gives little-endian order as WAV needs: 0x12345678 is stored as
// 78 56 34 12.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// x is seconds since the tone began. Where attack and release overlap in a short tone the lower
// ramp wins; decay multiplies on top and leaves about 37 % after t.decay seconds.
double Envelope(const Tone& t, double x) {
  double e = 1.0;
  if (t.attack > 0 && x < t.attack) e = x / t.attack;
  const double tail = t.dur - x;
  if (t.release > 0 && tail < t.release) e = std::min(e, std::max(0.0, tail / t.release));
  if (t.decay > 0) e *= std::exp(-x / t.decay);
  return e;
}

template <class Put>
void RenderTone(const Tone& t, int rate, Put put) {
  // An f1 of 0 means no glide. Otherwise the pitch moves by equal ratios, not equal steps: from
  // 120 to 45 Hz it passes about 73.5 Hz halfway.
  const double f1 = t.f1 > 0 ? t.f1 : t.f0;
  const auto first = static_cast<int64_t>(std::llround(t.start * rate));
  const auto n = static_cast<int64_t>(std::llround(t.dur * rate));
  double phase = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / rate;
    double f = f1 == t.f0 ? t.f0
                          : t.f0 * std::pow(f1 / t.f0, n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0);
    if (t.vibratoHz > 0) f *= 1.0 + t.vibratoDepth * std::sin(2 * Pi * t.vibratoHz * x);
    put(first + i, static_cast<float>(t.amp * Envelope(t, x) * Osc(t.shape, phase)));
    // The phase is summed up sample by sample rather than computed from x, so glides and vibrato
    // bend the pitch without jumps in the waveform.
    phase += f / rate;
    phase -= std::floor(phase);
  }
}

template <class Put>
void RenderNoise(double start, double dur, double amp, double decay, double lowpass, uint32_t seed, int rate,
                 Put put) {
  Noise noise(seed);
  const auto first = static_cast<int64_t>(std::llround(start * rate));
  const auto n = static_cast<int64_t>(std::llround(dur * rate));
  double y = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / rate;
    // One-pole low-pass: 1.0 lets the noise through unchanged, smaller values make it duller and
    // quieter.
    y += lowpass * (noise.Next() - y);
    double e = decay > 0 ? std::exp(-x / decay) : 1.0;
    const double tail = dur - x;
    if (tail < 0.002) e *= tail / 0.002;  // no click at the end
    put(first + i, static_cast<float>(amp * e * y));
  }
}

}  // namespace

float Osc(Shape shape, double phase) {
  // Folds any phase, negative ones too, into 0 .. 1, where 1 is a full period.
  phase -= std::floor(phase);
  switch (shape) {
    case Shape::Sine: return static_cast<float>(std::sin(2 * Pi * phase));
    case Shape::Triangle: return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Shape::Square: return phase < 0.5 ? 0.7f : -0.7f;
    case Shape::Saw: return static_cast<float>(2 * phase - 1) * 0.8f;
  }
  return 0.0f;
}

size_t Samples(double seconds, int rate) { return static_cast<size_t>(std::llround(seconds * rate)); }

void AddTone(Signal& sig, const Tone& t, int rate) {
  RenderTone(t, rate, [&](int64_t i, float v) {
    if (i >= 0 && static_cast<size_t>(i) < sig.size()) sig[static_cast<size_t>(i)] += v;
  });
}

void AddToneWrapped(Signal& sig, const Tone& t, int rate) {
  if (sig.empty()) return;
  const auto n = static_cast<int64_t>(sig.size());
  // C++ % keeps the sign, hence the second step: in a loop of 10, index -3 becomes 7 and 12
  // becomes 2. A tone longer than the loop adds onto itself.
  RenderTone(t, rate, [&](int64_t i, float v) { sig[static_cast<size_t>(((i % n) + n) % n)] += v; });
}

void AddNoiseBurst(Signal& sig, double start, double dur, double amp, double decay, double lowpass,
                   uint32_t seed, int rate) {
  RenderNoise(start, dur, amp, decay, lowpass, seed, rate, [&](int64_t i, float v) {
    if (i >= 0 && static_cast<size_t>(i) < sig.size()) sig[static_cast<size_t>(i)] += v;
  });
}

void AddNoiseBurstWrapped(Signal& sig, double start, double dur, double amp, double decay, double lowpass,
                          uint32_t seed, int rate) {
  if (sig.empty()) return;
  const auto n = static_cast<int64_t>(sig.size());
  RenderNoise(start, dur, amp, decay, lowpass, seed, rate,
              [&](int64_t i, float v) { sig[static_cast<size_t>(((i % n) + n) % n)] += v; });
}

void AddLoopNoise(Signal& sig, double amp, double lowpass, uint32_t seed) {
  if (sig.empty()) return;
  Noise noise(seed);
  // The raw noise is stored because both passes must filter the same samples.
  Signal raw(sig.size());
  for (auto& v : raw) v = noise.Next();
  // Two passes round the loop: the second starts with the state the first ended in, so the
  // filtered noise has no step where the loop wraps.
  double y = 0.0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < raw.size(); ++i) {
      y += lowpass * (raw[i] - y);
      if (pass == 1) sig[i] += static_cast<float>(amp * y);
    }
}

// The outermost samples are multiplied by 0. Fades longer than the signal are cut to its length,
// and a fade of 0 s skips its loop, so nothing is divided by zero.
void FadeEdges(Signal& sig, double fadeIn, double fadeOut, int rate) {
  const size_t in = std::min(sig.size(), Samples(fadeIn, rate));
  const size_t out = std::min(sig.size(), Samples(fadeOut, rate));
  for (size_t i = 0; i < in; ++i) sig[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) sig[sig.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void Normalize(Signal& sig, double peak) {
  float m = 0.0f;
  for (float v : sig) m = std::max(m, std::fabs(v));
  // A silent or empty signal stays as it is, as there is no peak to divide by.
  if (m <= 0.0f) return;
  const auto k = static_cast<float>(peak / m);
  for (float& v : sig) v *= k;
}

Bytes WaveFile(const Signal& mono, int rate) {
  const auto dataBytes = static_cast<uint32_t>(mono.size() * 2);
  Bytes b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own tag and length field: 44 header bytes less 8, plus the data.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate * 2));
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float v : mono) {
    // Clamped before the cast, since a louder sample would wrap to the opposite sign. 1.0 becomes
    // 32767 and -1.0 becomes -32767.
    const long s = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0);
    Put16(b, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return b;
}

Bytes EncodeOggVorbis(const Signal& interleaved, int channels, int rate, float quality) {
  if (channels < 1 || channels > 2) throw std::runtime_error("ogg: 1 or 2 channels");
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("ogg: encoder set-up failed");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4B4B3300);  // fixed serial number: the same input gives the same bytes

  Bytes out;
  auto writePage = [&out](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  {
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Flushing forces the header packets out at once, so the audio starts on a fresh page as
    // Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);
  }
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  constexpr size_t Block = 1024;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min(Block, frames - done);
    if (n == 0) {
      // Writing 0 samples tells the encoder that the input has ended. 2500 frames go in as 1024,
      // 1024 and 452, then this call lets the last packet carry the end mark that stops the outer
      // loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      // The library wants one array per channel, so the samples are de-interleaved. The buffer is
      // requested anew for each block because it may move.
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = interleaved[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is taken here; the bitrate calls below deliver it.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        ogg_page og;
        while (ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Torn down in reverse order of set-up, with vi last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace dg::synth
