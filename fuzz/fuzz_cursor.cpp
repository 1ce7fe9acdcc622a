// The cursor settings reader on arbitrary lines: no crash, and what it accepts is in range
// and written back reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/u_Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::StringList list;
  list.LoadFromBytes(std::vector<uint8_t>(data, data + size));
  int8_t x = 0, y = 0;
  D3DCOLOR c = 0;
  int line = 0;
  std::string reason;
  if (!ReadCursorSettings(list, x, y, c, line, reason)) {
    if (line < 1 || line > 3 || reason.empty()) __builtin_trap();
    return 0;
  }
  plat::StringList back{std::to_string(x), std::to_string(y), std::to_string(c)};
  int8_t x2 = 0, y2 = 0;
  D3DCOLOR c2 = 0;
  if (!ReadCursorSettings(back, x2, y2, c2, line, reason) || x2 != x || y2 != y || c2 != c) __builtin_trap();
  return 0;
}
