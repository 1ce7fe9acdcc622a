// Screens and their texts, applying clicked lines, backgrounds, hints and value texts.
#pragma once
#include <cstdint>
#include <string>

namespace plat {
class StringList;
}

class TMenuText {
 public:
  // Builds screen CurrentScreen: texts, layout, preset values and the side effects of
  // entering it (u_MenuText_screens.cpp). ScreenChanged clears and refills the hints.
  void BuildScreen(bool ScreenChanged);

  // What a click on menu line Line (1..25) of the current screen means, after the
  // click stepped its value (u_MenuText_apply.cpp).
  void ApplyLine(uint8_t Line);

  // The screen's background picture and the hint texts of the hovered line.
  void ShowScreenBackground();
  void ShowHints();

  // The value text of a menu option by id; S is emptied first. Id 98 fills the menu
  // lines with the language list, 101 with the current information page; 102 reads
  // the selected machine's definition file into the machine record and gives its
  // title; 103 is the machine's hiscore line (u_MenuText_values.cpp).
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

// The information pages: the screen whose file is shown (10 program, 11 manual,
// 12 credits) and the 0-based page of it.
inline uint8_t InfoFile = 0;
inline uint8_t InfoPage = 0;

// The current display-mode code (the DisplayModeList entry DisplayModeIndex), empty
// without one, and whether it is a window mode (code starting with "99").
std::string CurrentModeCode();
bool WindowedMode();

// The lines of an information file, already read and deciphered, as page InfoPage
// into menu lines 5 to 12 (value text 101 after the file is found).
void ShowInfoPage(const plat::StringList& List);
