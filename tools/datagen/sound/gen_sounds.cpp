#include "datagen/sound/gen_sounds.h"

#include <cmath>
#include <future>
#include <string>

namespace dg::sounds {

using synth::AddNoiseBurst;
using synth::AddNoiseBurstWrapped;
using synth::AddTone;
using synth::AddToneWrapped;
using synth::Samples;
using synth::Shape;
using synth::Signal;
using synth::SoundRate;
using synth::Tone;

const std::vector<MachineVoice>& DemoMachines() {
  static const std::vector<MachineVoice> m = {
      {"M1REEL3", Family::Reel, 1.00, 101, 23},  {"M2REEL4", Family::Reel, 0.92, 202, 16},
      {"M3REEL5", Family::Reel, 1.08, 303, 23},  {"M4DISC3", Family::Money, 1.00, 404, 23},
      {"M5CYL3", Family::Money, 0.90, 505, 23},  {"M6CYL5", Family::Money, 1.12, 606, 23},
      {"M7DISC1", Family::Money, 0.96, 707, 23},
  };
  return m;
}

namespace {

constexpr double Semitone = 1.0594630943592953;

double Note(double base, int semitones) { return base * std::pow(Semitone, semitones); }

Signal Blank(double seconds) { return Signal(Samples(seconds), 0.0f); }

// A loop of `periods` periods of `period` samples each: a whole number of periods, so the
// events placed on the period grid repeat exactly where the loop wraps.
Signal LoopOf(size_t period, int periods) { return Signal(period * static_cast<size_t>(periods), 0.0f); }

double Seconds(size_t samples) { return static_cast<double>(samples) / SoundRate; }

// A hum whose partials fit the loop a whole number of times each, so it has no seam.
void AddLoopHum(Signal& loop, double freq, double amp, int partials) {
  const double n = static_cast<double>(loop.size());
  for (int h = 1; h <= partials; ++h) {
    const double cycles = std::max(1.0, std::round(freq * h * n / SoundRate));
    const double a = amp / h;
    for (size_t i = 0; i < loop.size(); ++i)
      loop[i] += static_cast<float>(a * std::sin(2 * 3.14159265358979323846 * cycles * static_cast<double>(i) / n));
  }
}

Signal Clunk(double pitch, uint32_t seed, double weight) {
  Signal s = Blank(0.22);
  AddTone(s, {.dur = 0.2, .f0 = 150 * pitch * weight, .f1 = 85 * pitch * weight, .amp = 0.7, .decay = 0.05});
  AddNoiseBurst(s, 0, 0.06, 0.6, 0.008, 0.45, seed);
  return s;
}

Signal Click(double pitch, uint32_t seed, double bright) {
  Signal s = Blank(0.06);
  AddNoiseBurst(s, 0, 0.03, 0.6, 0.004, bright, seed);
  AddTone(s, {.dur = 0.04, .f0 = 1300 * pitch, .amp = 0.3, .attack = 0.0005, .decay = 0.008});
  return s;
}

Signal Coin(double pitch, uint32_t seed) {
  Signal s = Blank(0.45);
  for (double at : {0.0, 0.11}) {
    const double a = at == 0.0 ? 0.45 : 0.25;
    AddTone(s, {.start = at, .dur = 0.3, .f0 = 2100 * pitch, .amp = a, .attack = 0.0005, .decay = 0.09});
    AddTone(s, {.start = at, .dur = 0.3, .f0 = 2173 * pitch, .amp = a, .attack = 0.0005, .decay = 0.07});
    AddTone(s, {.start = at, .dur = 0.2, .f0 = 5230 * pitch, .amp = a * 0.3, .attack = 0.0005, .decay = 0.03});
    AddNoiseBurst(s, at, 0.02, 0.3, 0.003, 0.8, seed + static_cast<uint32_t>(at * 100));
  }
  return s;
}

Signal Clink(double pitch, uint32_t seed) {
  Signal s = Blank(0.25);
  AddTone(s, {.dur = 0.22, .f0 = 2600 * pitch, .amp = 0.4, .attack = 0.0005, .decay = 0.05});
  AddTone(s, {.dur = 0.22, .f0 = 2690 * pitch, .amp = 0.35, .attack = 0.0005, .decay = 0.04});
  AddNoiseBurst(s, 0, 0.015, 0.25, 0.003, 0.9, seed);
  return s;
}

Signal Tick(double pitch, double freq) {
  Signal s = Blank(0.04);
  AddTone(s, {.dur = 0.035, .f0 = freq * pitch, .amp = 0.6, .attack = 0.0005, .decay = 0.008});
  return s;
}

Signal Blip(double pitch, double f0, double f1, double dur) {
  Signal s = Blank(dur + 0.01);
  AddTone(s, {.dur = dur, .f0 = f0 * pitch, .f1 = f1 * pitch, .amp = 0.45, .shape = Shape::Square, .release = 0.02});
  return s;
}

// A note sequence: semitone steps above base, each `step` seconds apart, notes `len` long.
Signal Jingle(double pitch, double base, const std::vector<int>& notes, double step, double len, Shape shape) {
  Signal s = Blank(step * static_cast<double>(notes.size()) + len + 0.05);
  for (size_t i = 0; i < notes.size(); ++i) {
    const double at = step * static_cast<double>(i);
    const double f = Note(base * pitch, notes[i]);
    AddTone(s, {.start = at, .dur = len, .f0 = f, .amp = 0.35, .shape = shape, .release = 0.06, .decay = len * 0.8});
    AddTone(s, {.start = at, .dur = len, .f0 = f * 2, .amp = 0.12, .release = 0.06, .decay = len * 0.5});
  }
  return s;
}

Signal Sweep(double pitch, double f0, double f1, double dur, Shape shape) {
  Signal s = Blank(dur + 0.02);
  AddTone(s, {.dur = dur, .f0 = f0 * pitch, .f1 = f1 * pitch, .amp = 0.45, .shape = shape, .attack = 0.01, .release = 0.08});
  return s;
}

// Reel or disc run: clicks on the period grid over a motor hum and noise.
Signal RunLoop(double pitch, uint32_t seed, size_t period, int periods) {
  Signal s = LoopOf(period, periods);
  AddLoopHum(s, 95 * pitch, 0.18, 3);
  synth::AddLoopNoise(s, 0.5, 0.05, seed);
  for (int k = 0; k < periods; ++k) {
    const double at = Seconds(period * static_cast<size_t>(k));
    AddNoiseBurstWrapped(s, at, 0.03, 0.45, 0.004, 0.5, seed + 7);  // the same click every period
    AddToneWrapped(s, {.start = at, .dur = 0.03, .f0 = 900 * pitch, .amp = 0.2, .attack = 0.0005, .decay = 0.006});
  }
  return s;
}

// A motor without clicks, and a slow beat.
Signal MotorLoop(double pitch, uint32_t seed) {
  Signal s = LoopOf(11025, 4);  // 2 s
  AddLoopHum(s, 60 * pitch, 0.3, 4);
  synth::AddLoopNoise(s, 0.3, 0.02, seed);
  for (int k = 0; k < 4; ++k)
    AddToneWrapped(s, {.start = Seconds(11025 * static_cast<size_t>(k)), .dur = 0.12, .f0 = 110 * pitch,
                       .amp = 0.15, .release = 0.05, .decay = 0.05});
  return s;
}

// Notes stepping round a scale, one per period: jackpot bells, the chase light, feature loops.
Signal NoteLoop(double pitch, double base, const std::vector<int>& notes, size_t period, Shape shape) {
  Signal s = LoopOf(period, static_cast<int>(notes.size()));
  for (size_t k = 0; k < notes.size(); ++k) {
    const double f = Note(base * pitch, notes[k]);
    const double at = Seconds(period * k);
    const double len = Seconds(period) * 1.6;  // rings into the next note, wrapping at the end
    AddToneWrapped(s, {.start = at, .dur = len, .f0 = f, .amp = 0.3, .shape = shape, .release = 0.05, .decay = 0.12});
    AddToneWrapped(s, {.start = at, .dur = len, .f0 = f * 3, .amp = 0.08, .release = 0.05, .decay = 0.06});
  }
  return s;
}

Signal RiskPip() {
  // 30 ms; its playback rate is set per ladder step, so the pitch here is only the base.
  Signal s = Blank(0.03);
  AddTone(s, {.dur = 0.03, .f0 = 1000, .amp = 0.6, .attack = 0.003, .release = 0.005});
  return s;
}

Signal Finish(Signal s, bool loop) {
  synth::Normalize(s, loop ? 0.6 : 0.8);
  if (!loop) synth::FadeEdges(s, 0.0005, 0.003);
  return s;
}

Signal ReelSound(const MachineVoice& v, int n) {
  const double p = v.pitch;
  const uint32_t seed = v.seed * 31 + static_cast<uint32_t>(n);
  switch (n) {
    case 0: return Clunk(p, seed, 1.0);                                 // reel stops
    case 1: return RunLoop(p, seed, 2756, 12);                          // reel run loop, 1.5 s
    case 2: return Clink(p, seed);                                      // coin into the tray
    case 3: return Clunk(p * 1.3, seed, 1.2);                           // nudged reel arrives
    case 4: return Blip(p, 660, 990, 0.07);                             // bet taken
    case 5: return Coin(p, seed);                                       // coin inserted
    case 6: return Jingle(p, 523, {0, 4, 7, 12}, 0.09, 0.25, Shape::Triangle);  // win
    case 7: return Click(p, seed, 0.6);                                 // button
    case 8: return NoteLoop(p, 784, {0, 4, 7, 12, 7, 4, 0, -5}, 2757, Shape::Triangle);  // jackpot loop
    case 9: return Sweep(p, 80, 240, 0.3, Shape::Saw);                  // reel start
    case 10: return RiskPip();                                          // risk blink tone
    case 11: return Jingle(p, 659, {0, -5}, 0.1, 0.18, Shape::Triangle);  // collect
    case 12: return Sweep(p, 420, 140, 0.45, Shape::Square);            // risk step lost
    case 13: {                                                          // nudge loop
      Signal s = LoopOf(2205, 10);
      for (int k = 0; k < 10; ++k)
        AddToneWrapped(s, {.start = Seconds(2205 * static_cast<size_t>(k)), .dur = 0.05, .f0 = 1500 * p,
                           .amp = 0.5, .attack = 0.0005, .decay = 0.01});
      synth::AddLoopNoise(s, 0.05, 0.1, seed);
      return s;
    }
    case 14: return Tick(p, 1900);                                      // nudge count tick
    case 15: return Jingle(p, 784, {0, 7, 12}, 0.06, 0.15, Shape::Square);  // risk step won
    default: return Jingle(p, 392, {0, 2, 4, 5, 7}, 0.07, 0.12, Shape::Triangle);  // unused slots
  }
}

Signal MoneySound(const MachineVoice& v, int n) {
  const double p = v.pitch;
  const uint32_t seed = v.seed * 37 + static_cast<uint32_t>(n);
  switch (n) {
    case 0: return Clunk(p, seed, 0.8);                                 // disc stops
    case 1: return RunLoop(p, seed, 3150, 10);                          // discs running loop
    case 2: return Clink(p, seed);                                      // payout tick
    case 3: return Tick(p, 2200);                                       // count tick
    case 4: return MotorLoop(p, seed);                                  // machine running loop
    case 5: return Coin(p, seed);                                       // coin inserted
    case 6: return NoteLoop(p, 880, {0, 2, 4, 7, 9, 12, 9, 7}, 2205, Shape::Square);  // chase light loop
    case 7: return Click(p, seed, 0.5);                                 // button
    case 8: return Sweep(p, 420, 55, 0.7, Shape::Saw);                  // machine switched off
    case 9: return Sweep(p, 70, 200, 0.3, Shape::Saw);                  // disc start
    case 10: return RiskPip();                                          // risk blink tone
    case 11: return NoteLoop(p, 660, {0, 5, 0, 7}, 2756, Shape::Triangle);  // ladder running, stopped on collect
    case 12: return Jingle(p, 523, {0, 4, 7, 12}, 0.09, 0.25, Shape::Triangle);  // win
    case 13: return Click(p * 0.7, seed, 0.3);                          // lamp off
    case 14: return Click(p * 1.4, seed, 0.8);                          // lamp on
    case 15: return Jingle(p, 784, {0, 7}, 0.07, 0.15, Shape::Square);  // ladder step
    case 16: return Jingle(p, 523, {0, 4, 7, 12, 16, 19, 24}, 0.08, 0.3, Shape::Triangle);  // big win
    case 17: return Sweep(p, 500, 160, 0.5, Shape::Square);             // ladder lost
    case 18: return Jingle(p, 659, {0, 4, 7, 12}, 0.06, 0.2, Shape::Square);  // ladder won
    case 19: return Jingle(p, 392, {0, 7, 12, 7, 12, 19}, 0.12, 0.3, Shape::Triangle);  // special games
    case 20: return NoteLoop(p, 523, {0, 3, 7, 10, 12, 10, 7, 3}, 2205, Shape::Triangle);  // feature loop
    case 21: return Jingle(p, 1047, {0, 4, 7}, 0.05, 0.4, Shape::Sine);  // bonus chime
    default: return Jingle(p, 440, {0, 4, 7, 12, 7, 12, 16, 24}, 0.1, 0.35, Shape::Triangle);  // fanfare
  }
}

}  // namespace

bool IsLoop(Family family, int n) {
  if (family == Family::Reel) return n == 1 || n == 8 || n == 13;
  return n == 1 || n == 4 || n == 6 || n == 11 || n == 20;
}

Signal HiscoreFanfare() {
  MachineVoice v{"", Family::Reel, 1.0, 1, 23};
  Signal s = Jingle(v.pitch, 523, {0, 4, 7, 12, 7, 12, 16, 19, 24}, 0.11, 0.4, Shape::Triangle);
  return Finish(std::move(s), false);
}

Signal MenuSound(int n) {
  Signal s;
  switch (n) {
    case 0: s = Tick(1.0, 1700); break;                                 // hover
    case 1: s = Click(1.0, 11, 0.7); break;                             // click, exit picture 1
    case 2: {                                                           // greyed click: a dull thud
      s = Blank(0.12);
      AddTone(s, {.dur = 0.1, .f0 = 220, .f1 = 160, .amp = 0.6, .decay = 0.03});
      break;
    }
    case 3: {                                                           // transition whoosh
      s = Blank(0.6);
      AddNoiseBurst(s, 0, 0.6, 0.7, 0.25, 0.08, 13);
      AddTone(s, {.dur = 0.6, .f0 = 200, .f1 = 600, .amp = 0.15, .attack = 0.1, .release = 0.3});
      break;
    }
    case 4: {                                                           // second whoosh, falling
      s = Blank(0.6);
      AddNoiseBurst(s, 0, 0.6, 0.7, 0.25, 0.12, 14);
      AddTone(s, {.dur = 0.6, .f0 = 600, .f1 = 200, .amp = 0.15, .attack = 0.1, .release = 0.3});
      break;
    }
    default: s = Jingle(1.0, 659, {0, 7, 12}, 0.08, 0.3, Shape::Sine); break;  // into the main menu
  }
  return Finish(std::move(s), false);
}

Signal FallbackSound() {
  Signal s = Blank(0.05);
  AddNoiseBurst(s, 0, 0.03, 0.4, 0.004, 0.25, 5);
  return Finish(std::move(s), false);
}

Signal MachineSound(const MachineVoice& voice, int n) {
  Signal s = voice.family == Family::Reel ? ReelSound(voice, n) : MoneySound(voice, n);
  return Finish(std::move(s), IsLoop(voice.family, n));
}

namespace {

void Generate() {
  Emit("SOUNDS\\X.ZQV", synth::WaveFile(HiscoreFanfare()), Req::Required);
  for (int n = 0; n < 6; ++n)
    Emit("SOUNDS\\S" + std::to_string(n) + ".ZQV", synth::WaveFile(MenuSound(n)), Req::Required);
  Emit("SOUNDS\\X\\0.ZQV", synth::WaveFile(FallbackSound()), Req::Required);
  // Synthesis per machine in parallel; the files are emitted in a fixed order.
  std::vector<std::future<std::vector<Bytes>>> work;
  for (const auto& m : DemoMachines())
    work.push_back(std::async(std::launch::async, [&m] {
      std::vector<Bytes> files;
      for (int n = 0; n < m.ownSounds; ++n) files.push_back(synth::WaveFile(MachineSound(m, n)));
      return files;
    }));
  for (size_t i = 0; i < work.size(); ++i) {
    const auto files = work[i].get();
    for (size_t n = 0; n < files.size(); ++n)
      Emit("SOUNDS\\" + std::string(DemoMachines()[i].name) + "\\" + std::to_string(n) + ".ZQV", files[n],
           Req::Optional);
  }
}

const Register reg("sounds", 40, Generate);

}  // namespace

}  // namespace dg::sounds
