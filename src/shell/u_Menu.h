// The menu machinery: menu lines and layout codes, fonts and text drawing, hover and
// clicks, the menu frame, settings and display mode, start-up loading and exit
// pictures, data lists and background music.
#pragma once
#include <cstdint>
#include <string>

#include "platform/d3d_types.h"
#include "shell/u_Menu_text.h"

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

  // Menu lines and layout codes (u_Menu_lines.cpp). Each Code is a string of
  // comma-terminated tokens; see u_Menu_lines.cpp for the grammar.
  void ClearLines();
  void ClearHintLines();
  void LayoutLinesX(const std::string& Code);
  void LayoutLinesY(const std::string& Code);
  void SetLineBehaviour(const std::string& Code);
  void SetWrapLines(const std::string& Code);
  void LayoutHintLines(const std::string& Code);

  // Bitmap fonts (u_Menu_fonts.cpp).
  bool LoadFont(uint8_t Index);      // Index 0-based; False keeps the previous font
  uint8_t GlyphIndex(char Ch);       // 0..57, or 255 for a character without glyph
  int32_t TextWidth(const std::string& Text, uint8_t Font);  // screen pixels

  // Text drawing and colour ramps (u_Menu_text.cpp), inside the caller's sprite batch.
  D3DCOLOR ItemColour(uint8_t Line);  // alpha 0
  void DrawLines();
  void DrawHintLines();
  void DrawFps();

  // Hover and clicks of the menu lines.
  void UpdateLineHover();
  void HandleLineClick();

  // The menu frame, its keys and the cursor settings (u_Menu_frame.cpp).
  void PollMenuKeys();
  void HandleMenuHotkeys();
  void CheckSplashSkip();
  void LoadCursor();
  // Start-up loading and exit pictures (u_Menu_startup.cpp); InitDefaults is loading step 20.
  void InitDefaults();
};

inline TMenu* Menu = nullptr;
