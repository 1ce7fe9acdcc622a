// Picture decoding from memory (the texture loader's reader of outside data): any bytes
// give a picture or a failure result, never a crash or an out-of-bounds read.
#include <cstddef>
#include <cstdint>

#include "platform/dx_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::DecodedPicture pic;
  if (plat::Succeeded(plat::DecodePicture(data, size, pic))) {
    volatile uint32_t sink = 0;
    for (uint32_t p : pic.Pixels) sink = sink + p;
    (void)sink;
  }
  return 0;
}
