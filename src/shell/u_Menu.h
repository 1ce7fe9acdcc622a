// The menu machinery: menu lines and layout codes, fonts and text drawing, hover and
// clicks, the menu frame, settings and display mode, start-up loading and exit
// pictures, data lists and background music.
#pragma once
#include <string>

class TMenu {
 public:
  void ReadStartupSettings();
  void SaveSettings();
  void ApplyDisplayMode(const std::string& Code, bool Force);
  void StartupFrame();
  void ExitPicturesFrame();
  void MenuFrame();
  void UpdateMusic();
};

inline TMenu* Menu = nullptr;
