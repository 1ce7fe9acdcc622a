#include "datagen/machines/machine_cht.h"

#include <cctype>
#include <stdexcept>

namespace dg::machine {

namespace {

// The length test comes first, so the loop cannot index past the end of a short string.
bool AllDigits(const std::string& s, size_t from, size_t len) {
  if (s.size() < from + len) return false;
  for (size_t i = from; i < from + len; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

[[noreturn]] void Fail(const std::string& path, size_t line, const std::string& msg) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + msg);
}

bool IsInt(const std::string& s) {
  // A lone minus sign fails, since at least one digit must follow it.
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  return s.size() > i && s.size() <= 10 && AllDigits(s, i, s.size() - i);
}

}  // namespace

void CheckPresetList(const Source& src, const std::vector<std::string>& lines, const std::string& path) {
  if (src.IsReelMachine()) Fail(path, 1, "preset lists are for disc machines only");
  if (lines.size() < 4) Fail(path, lines.size(), "a preset list has at least four lines");
  if (lines.size() > 256) Fail(path, 257, "forced games end at line 256");
  if (!IsInt(lines[0])) Fail(path, 1, "credit is not an integer: " + lines[0]);
  if (!IsInt(lines[1]) || std::stol(lines[1]) < 0 || std::stol(lines[1]) > 65535)
    Fail(path, 2, "special games are not an integer in 0..65535: " + lines[1]);
  if (lines[2].size() > 12) Fail(path, 3, "12 lamps at most");
  if (lines[3].size() > 40) Fail(path, 4, "40 special lamps at most");
  // Discs 0 and 2 share one symbol count and disc 1 has its own. Positions start at 0, so with 24
  // symbols 23 passes and 24 fails.
  const int64_t counts[3] = {src.Int("symbols"), src.Int("symbols_reel1"), src.Int("symbols")};
  for (size_t l = 4; l < lines.size(); ++l) {
    const std::string& g = lines[l];
    if (g.size() != 6 || !AllDigits(g, 0, 6)) Fail(path, l + 1, "a forced game is six digits AABBCC: " + g);
    for (int d = 0; d < 3; ++d) {
      // Two digits per disc: "051223" gives positions 5, 12 and 23.
      int pos = (g[2 * d] - '0') * 10 + (g[2 * d + 1] - '0');
      if (pos >= counts[d])
        Fail(path, l + 1, "disc " + std::to_string(d) + " has no position " + std::to_string(pos));
    }
  }
}

}  // namespace dg::machine
