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

  // Menu lines: layout codes, drawing, hover and clicks, the frame-rate line.
  void LayoutLinesX(const std::string& Code);
  void LayoutLinesY(const std::string& Code);
  void SetLineBehaviour(const std::string& Code);
  void DrawLines();
  void DrawHintLines();
  void UpdateLineHover();
  void HandleLineClick();
  void DrawFps();
};

inline TMenu* Menu = nullptr;
