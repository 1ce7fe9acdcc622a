// libFuzzer target for the sound files' decoder: any bytes give a wave of one or two
// channels with whole samples, or a failure, without reading outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::PcmWave w;
  if (plat::DecodeWave(data, size, w) != plat::S_OK) return 0;
  const size_t frame = static_cast<size_t>(w.channels * w.bitsPerSample / 8);
  if (w.channels < 1 || w.channels > 2 || w.sampleRate <= 0 || frame == 0 || w.data.empty() ||
      w.data.size() % frame != 0)
    abort();
  return 0;
}
