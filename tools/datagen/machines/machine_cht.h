// The plain preset lists (MACHINES\<m>.cht) that ship beside some machines: a start
// credit, special games, lamps and forced disc stops for the coming games.
#pragma once
#include <string>
#include <vector>

#include "datagen/machines/machine_source.h"

namespace dg::machine {

// Checks a preset list against its machine: at least four lines, line 1 an integer
// credit, line 2 special games 0..65535, lamp lines of at most 12 and 40 characters,
// and game lines 5..256 of six digits whose stop positions exist on the discs.
// Throws std::runtime_error naming the file and line.
void CheckPresetList(const Source& src, const std::vector<std::string>& lines, const std::string& path);

}  // namespace dg::machine
