// Test helpers for the sound and music engine: waves and Ogg Vorbis streams made with the
// generator's own synthesis code, enciphered data files, and an engine on the null device.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen/sound/synth.h"
#include "framework/u_music.h"

namespace kktest {

using Bytes = std::vector<uint8_t>;

// A 16-bit mono wave of a sine at hz lasting seconds, at the given sample rate.
Bytes SineWave(double seconds, double hz = 440.0, int rate = dg::synth::SoundRate);
// An Ogg Vorbis stream of a stereo sine of the given length at 44.1 kHz.
Bytes SineOgg(double seconds, double hz = 330.0, int channels = 2);
// An Ogg Vorbis stream of seconds of a stereo tone that changes every half second (one
// music chunk), over a little noise: the tone of chunk i is hz[i].
Bytes ToneOgg(const std::vector<double>& hz, double seconds);
// Decodes a whole Ogg Vorbis stream to 16-bit little-endian PCM, as the music slots do.
Bytes DecodeOggPcm(const Bytes& ogg);
// Writes bytes enciphered for the Windows path winPath below dir (folders as in the path).
void WriteEnciphered(const std::filesystem::path& dir, const std::string& winPath, const Bytes& bytes);

// What OpenAL Soft's wave writer recorded: interleaved 16-bit samples.
struct Recording {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
};
// Selects the wave writer (stereo, 16-bit, 44.1 kHz) into the file `out` for every device
// this process opens; call it before the first OpenAL call of the process.
void UseWaveWriter(const std::filesystem::path& out);
Recording ReadWaveOutput(const std::filesystem::path& p);

// Is the null output device there (the tests that need real playback skip without it)?
bool AudioAvailable();

// Calls the pump (window timers) until pred holds or timeoutMs passes; true when it held.
template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs);
bool PumpOnceAndWait(int waitMs);  // one pass of the message pump, then a short sleep

template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    if (pred()) return true;
    PumpOnceAndWait(10);
  }
  return pred();
}

}  // namespace kktest
