// The menu machinery: menu lines and layout codes, fonts and text drawing, hover and
// clicks, the menu frame, settings and display mode, start-up loading and exit
// pictures, data lists and background music.
#pragma once
#include <cstdint>
#include <string>

class TMenu {
 public:
  // Settings file, command line and display mode (u_Menu_settings.cpp).
  void ReadStartupSettings();
  void LoadSettings();
  void SaveSettings();
  void WriteSettingsFile();
  void ApplyDisplayMode(const std::string& Code, bool Force);
  // Data lists, menu sounds and background music (u_Menu_lists.cpp).
  void LoadDataLists();
  void LoadSounds();
  void PlayMusicTrack(uint8_t Track);
  void UpdateMusic();
  void StartupFrame();
  void ExitPicturesFrame();
  void MenuFrame();
};

inline TMenu* Menu = nullptr;
