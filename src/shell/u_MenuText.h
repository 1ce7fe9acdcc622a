// Screens and their texts, applying clicked lines, backgrounds, hints and value texts.
#pragma once
#include <cstdint>
#include <string>

namespace plat {
class StringList;
}

class TMenuText {
 public:
  void BuildScreen(bool ScreenChanged);

  // Backgrounds and hints (u_MenuText_backgrounds.cpp): the background transition of the
  // screen being built, and the hint texts of the hovered line.
  void ShowScreenBackground();
  void ShowHints();

  // The value text of a menu option by id; S is emptied first. Id 102 reads the
  // selected machine's definition file into the machine record and gives its title.
  void GetValueText(uint8_t Id, std::string& S);

  // The machine definition file (value text 102): "Machines\" + the entry MachineIndex
  // of MachineList, enciphered, read into Machine and its companion records; S := the
  // upper-cased title. False after an error of the file, which a message box reports
  // (the values read before the faulty line stay).
  bool ReadMachineFile(std::string& S);
  // The same from lines already read and deciphered; FileName names the file in messages.
  bool ReadMachineLines(const plat::StringList& List, const std::string& FileName, std::string& S);
};

inline TMenuText* MenuText = nullptr;

// The message of the last error of the machine file reader; empty after a good read.
inline std::string MachineFileError;
