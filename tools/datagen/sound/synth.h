// Small sound synthesis kit of the generator: signals as float samples in -1..1, a few
// oscillators, envelopes and filters, the RIFF WAVE writer of the sound files and the
// Ogg Vorbis encoder of the music. Everything is deterministic (seeded noise, no clock).
#pragma once
#include <cstdint>
#include <vector>

#include "datagen/datagen.h"

namespace dg::synth {

constexpr int SoundRate = 22050;  // every sound file: mono, 16 bits
constexpr int MusicRate = 44100;  // music: stereo

using Signal = std::vector<float>;

// Deterministic noise source (xorshift32).
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // uniform -1..1
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t s_;
};

enum class Shape { Sine, Triangle, Square, Saw };

// One oscillator sample at phase (in cycles).
float Osc(Shape shape, double phase);

size_t Samples(double seconds, int rate = SoundRate);

// Adds a tone into sig from start (seconds) lasting dur, its frequency sliding
// exponentially from f0 to f1, with an attack/release envelope and an exponential decay
// (decay <= 0: none). Samples beyond the end of sig are dropped.
struct Tone {
  double start = 0, dur = 0.1, f0 = 440, f1 = 0;  // f1 = 0: same as f0
  double amp = 0.5;
  Shape shape = Shape::Sine;
  double attack = 0.002, release = 0.01, decay = 0;
  double vibratoHz = 0, vibratoDepth = 0;  // depth as a frequency ratio (0.01 = 1 %)
};
void AddTone(Signal& sig, const Tone& t, int rate = SoundRate);

// Adds a burst of filtered noise: amp * noise * exp(-t/decay), low-passed with the given
// one-pole coefficient (0..1, 1 = unfiltered).
void AddNoiseBurst(Signal& sig, double start, double dur, double amp, double decay, double lowpass,
                   uint32_t seed, int rate = SoundRate);

// For loops: every sample written at i lands at i mod size, so tails wrap round.
void AddToneWrapped(Signal& sig, const Tone& t, int rate = SoundRate);
void AddNoiseBurstWrapped(Signal& sig, double start, double dur, double amp, double decay, double lowpass,
                          uint32_t seed, int rate = SoundRate);
// Adds low-passed noise that is periodic in the length of sig (the filter runs round twice).
void AddLoopNoise(Signal& sig, double amp, double lowpass, uint32_t seed);

// Fades the first and last seconds in and out linearly.
void FadeEdges(Signal& sig, double fadeIn, double fadeOut, int rate = SoundRate);
// Scales so that the peak is peak (no change for silence).
void Normalize(Signal& sig, double peak);

// 16-bit PCM RIFF WAVE, mono.
Bytes WaveFile(const Signal& mono, int rate = SoundRate);

// Ogg Vorbis, VBR at the given quality (-0.1 .. 1), from interleaved stereo or mono float
// samples. Deterministic: a fixed stream serial number and no comments beyond the vendor's.
Bytes EncodeOggVorbis(const Signal& interleaved, int channels, int rate, float quality);

}  // namespace dg::synth
