// libFuzzer target: the font metrics reader and the strip wrap on arbitrary (deciphered)
// text. Every input must end in a good read or a reported error naming the file, never
// in a crash or a read outside a list or table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/u_Menu_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes are the picture width the strips wrap in.
  const int32_t width = data[0] | (data[1] << 8);
  plat::StringList lines;
  lines.LoadFromBytes(std::vector<uint8_t>(data + 2, data + size));
  TFontMetricsFile f{};
  std::string error;
  if (!ReadFontMetrics(lines, "FONTS\\FUZZ.OFS", f, error)) {
    if (error.find("FONTS\\FUZZ.OFS") == std::string::npos) std::abort();
    return 0;
  }
  if (f.SubFonts < 0 || f.SubFonts > 4 || f.Ramps < 0 || f.Ramps > 6 || f.Glyphs < -1 || f.Glyphs > 60) std::abort();
  uint16_t rows[4][4];
  WrapFontRows(f, width, rows);
  return 0;
}
