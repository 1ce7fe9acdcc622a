/*
 * Composes the tracks note by note: a Score gives tempo, chords and seed, RenderTrack lays the
 * instruments into separate mono signals, and Mix pans them into left and right. The sum is faded,
 * scaled by its peak and interleaved for the encoder. Note choice and noise come from the score's
 * fixed seed, so a track comes out alike on each run.
 */
#include "datagen/sound/gen_music.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "datagen/datagen.h"

namespace dg::music {

using synth::AddNoiseBurst;
using synth::AddTone;
using synth::MusicRate;
using synth::Shape;
using synth::Signal;
using synth::Tone;

namespace {

struct Score {
  double bpm;
  int bars;
  double key;                    // frequency of the tonic
  std::vector<int> chords;       // chord roots in semitones above the key, one per bar, cycling
  bool minor;
  uint32_t seed;
  Shape leadShape;
};

// k is not range-checked and must lie in 0 .. TrackCount - 1. Raising TrackCount needs a new row
// here: a missing one is zero-filled, and its bpm of 0 would turn the track length into NaN.
const Score& ScoreOf(int k) {
  static const Score scores[TrackCount] = {
      {128.0, 16, 220.0, {0, 8, 3, 10}, true, 0x1234u, Shape::Square},    // A minor, 30 s
      {120.0, 15, 261.63, {0, 9, 5, 7}, false, 0x5678u, Shape::Triangle},  // C major, 30 s
  };
  return scores[k];
}

double Semis(double base, int s) { return base * std::pow(2.0, s / 12.0); }

struct Mix {
  Signal left, right;
  explicit Mix(size_t n) : left(n, 0.0f), right(n, 0.0f) {}
  void Add(const Signal& mono, double pan, double gain) {  // pan -1 left .. 1 right
    // Equal-power panning: the squares of l and r add up to gain squared, so a part keeps its
    // loudness wherever it sits. Pan -0.35 with gain 0.7 gives about 0.58 left and 0.40 right; a
    // pan beyond -1 .. 1 would take the root of a negative number.
    const double l = gain * std::sqrt(0.5 * (1.0 - pan)), r = gain * std::sqrt(0.5 * (1.0 + pan));
    for (size_t i = 0; i < mono.size() && i < left.size(); ++i) {
      left[i] += static_cast<float>(l * mono[i]);
      right[i] += static_cast<float>(r * mono[i]);
    }
  }
};

}  // namespace

Signal RenderTrack(int k) {
  const Score& sc = ScoreOf(k);
  const double beat = 60.0 / sc.bpm;
  const double bar = 4 * beat;
  const double length = sc.bars * bar + 1.0;  // a second of ring-out
  const size_t n = synth::Samples(length, MusicRate);
  const std::vector<int> scale = sc.minor ? std::vector<int>{0, 2, 3, 5, 7, 8, 10} : std::vector<int>{0, 2, 4, 5, 7, 9, 11};
  const int third = sc.minor ? 3 : 4;
  synth::Noise pick(sc.seed);

  Signal bass(n, 0.0f), pads(n, 0.0f), lead(n, 0.0f), kick(n, 0.0f), snare(n, 0.0f), hats(n, 0.0f);
  for (int b = 0; b < sc.bars; ++b) {
    const double t0 = b * bar;
    const int root = sc.chords[static_cast<size_t>(b) % sc.chords.size()];
    const bool lastBar = b == sc.bars - 1;
    // Bass: eighth notes on the root, an octave jump on the off-beats.
    for (int e = 0; e < (lastBar ? 1 : 8); ++e) {
      const double f = Semis(sc.key / 4, root + (e % 2 ? 12 : 0));
      AddTone(bass, {.start = t0 + e * beat / 2, .dur = lastBar ? bar : beat / 2 * 0.9, .f0 = f, .amp = 0.5,
                     .shape = Shape::Triangle, .attack = 0.005, .release = 0.03},
              MusicRate);
    }
    // Pads: the chord held over the bar.
    for (int v : {0, third, 7}) {
      AddTone(pads, {.start = t0, .dur = bar * (lastBar ? 1.5 : 1.02), .f0 = Semis(sc.key, root + v), .amp = 0.16,
                     .shape = Shape::Triangle, .attack = 0.25, .release = 0.4, .vibratoHz = 5.0, .vibratoDepth = 0.003},
              MusicRate);
    }
    // Lead: one note per beat from the scale near the chord, rests now and then.
    for (int q = 0; q < 4 && !lastBar; ++q) {
      const float r = pick.Next();
      // A rest uses one random draw and a note two, so changing this test also changes the notes
      // after it. The first beat of a bar is never a rest.
      if (r > 0.75f && q != 0) continue;
      // The % 7 folds a draw of magnitude 1.0, which gives 7, back to degree 0. Degrees count from
      // the key, not from the bar's root.
      const int degree = static_cast<int>(std::fabs(pick.Next()) * 7.0f) % 7;
      const int semis = scale[static_cast<size_t>(degree)] + 12;
      const double dur = (r < -0.5f ? 2 : 1) * beat * 0.9;
      AddTone(lead, {.start = t0 + q * beat, .dur = dur, .f0 = Semis(sc.key, semis), .amp = 0.22, .shape = sc.leadShape,
                     .attack = 0.01, .release = 0.08, .decay = 0.6, .vibratoHz = 6.0, .vibratoDepth = 0.004},
              MusicRate);
    }
    if (lastBar) {
      AddTone(lead, {.start = t0, .dur = bar, .f0 = Semis(sc.key, 12), .amp = 0.22, .shape = sc.leadShape,
                     .attack = 0.01, .release = 0.5, .decay = 1.2},
              MusicRate);
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
    for (int q = 0; q < (lastBar ? 1 : 4); ++q) {
      const double at = t0 + q * beat;
      if (q % 2 == 0)
        AddTone(kick, {.start = at, .dur = 0.25, .f0 = 120, .f1 = 45, .amp = 0.9, .attack = 0.001, .decay = 0.08},
                MusicRate);
      else
        AddNoiseBurst(snare, at, 0.2, 0.6, 0.05, 0.35, sc.seed + static_cast<uint32_t>(b * 4 + q), MusicRate);
    }
    // The offset of 1000 keeps the hat seeds clear of the snare seeds, which reach at most 14 * 4
    // + 3 = 59 above sc.seed.
    for (int e = 0; e < (lastBar ? 0 : 8); ++e)
      AddNoiseBurst(hats, t0 + e * beat / 2, 0.05, e % 2 ? 0.2 : 0.3, 0.012, 1.0,
                    sc.seed + 1000u + static_cast<uint32_t>(b * 8 + e), MusicRate);
  }

  Mix mix(n);
  mix.Add(bass, 0.0, 0.8);
  mix.Add(pads, -0.35, 0.7);
  mix.Add(lead, 0.3, 0.7);
  mix.Add(kick, 0.0, 0.8);
  mix.Add(snare, 0.15, 0.5);
  mix.Add(hats, -0.2, 0.35);
  synth::FadeEdges(mix.left, 0.02, 1.0, MusicRate);
  synth::FadeEdges(mix.right, 0.02, 1.0, MusicRate);
  Signal out(2 * n);
  float peak = 0.0f;
  // Measured after the fades and over both channels: one common gain keeps the stereo balance, and
  // silence gets gain 1 instead of a division by zero.
  for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  const float g = peak > 0 ? 0.85f / peak : 1.0f;
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = mix.left[i] * g;
    out[2 * i + 1] = mix.right[i] * g;
  }
  return out;
}

namespace {

void Generate() {
  std::vector<std::future<Bytes>> work;
  for (int k = 0; k < TrackCount; ++k)
    work.push_back(std::async(std::launch::async,
                              [k] { return synth::EncodeOggVorbis(RenderTrack(k), 2, MusicRate, Quality); }));
  // get() waits for track k and rethrows an exception from its thread, so the files go out in
  // order even if track 1 finishes first.
  for (int k = 0; k < TrackCount; ++k) Emit("MUSIC\\" + std::to_string(k) + ".OGG", work[static_cast<size_t>(k)].get(), Req::Required);
}

const Register reg("music", 50, Generate);

}  // namespace

}  // namespace dg::music
