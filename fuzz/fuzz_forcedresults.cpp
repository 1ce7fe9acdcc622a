// The forced-result (preset) list reader on arbitrary plain text: no crash, a fault names a
// line, and the lamps it accepts are exactly the T characters of lines 3 and 4.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/u_MainGame.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::StringList list;
  list.LoadFromBytes(std::vector<uint8_t>(data, data + size));
  TForcedPreset p;
  int line = 0;
  std::string reason;
  if (!ReadForcedPreset(list, p, line, reason)) {
    if (line < 1 || line > 5 || reason.empty()) __builtin_trap();
    return 0;
  }
  for (size_t i = 0; i < 12; ++i) {
    const std::string& l = list[2];
    if (p.Lamps[i] != (i < l.size() && (l[i] | 0x20) == 't')) __builtin_trap();
  }
  for (size_t i = 0; i < 40; ++i) {
    const std::string& l = list[3];
    if (p.SpecialLamps[i] != (i < l.size() && (l[i] | 0x20) == 't')) __builtin_trap();
  }
  return 0;
}
