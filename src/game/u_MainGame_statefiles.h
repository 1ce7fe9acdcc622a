// Machine state and hiscore files: the line layouts of the .CFG, .SHI and .HI files and
// their readers, usable without the files (the fuzz target and the tests feed lines).
#pragma once
#include <string>

#include "platform/text.h"

// The state file's lines into the machine records. Null stands for a missing file. Every
// line that is missing, is not a number or lies outside its field gives its default
// (clamped into the field when it is a number), so any file reads without error. The bet
// level rule of reel machines and PrevBetLevel follow.
void ReadMachineStateLines(const plat::StringList* List);
// The state file's lines from the records; the stored camera values are taken as they are.
plat::StringList MachineStateLines();

// A hiscore file's lines into the hiscore globals (reel or disc machine by IsReelMachine);
// Text := the stored date, "--.--.--" when missing. Null stands for a missing file.
void ReadHiscoreLines(const plat::StringList* List, std::string& Text);
// The hiscore text shown for the machine: "$12.05 / date" or "points / date".
std::string HiscoreResultText(const std::string& Date);

// The file names of the selected machine; empty when no machine is selected.
std::string MachineStateFileName();
std::string HiscoreFileName();
