// The information pages of the INFOS folder: three header colours, then pages of eight
// lines, each a placement letter, a kind digit, a blank and the text.
#pragma once
#include <string>
#include <vector>

namespace dg {

// Checks an information file's lines (Windows-1252); throws std::runtime_error naming
// the file and the line. Program pages must leave their fourth line empty, as the game
// shows its version there.
void CheckInfoPages(const std::string& Name, const std::vector<std::string>& Lines, bool ProgramPages);

// Reads data/infos/<NAME>.TXT for the program, manual and credits pages (the English
// credits without a language number, so other languages fall back to them), checks them
// and emits them enciphered as INFOS\<NAME>.TXT.
void GenerateInfoPages();

}  // namespace dg
