// A line of text on screen through the layer's font object, made from a GDI-style font
// description (face "Verdana", height -12). Only the frame-rate line uses it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dx_font.h"

class TSimpleFont {
 public:
  TSimpleFont() = default;
  ~TSimpleFont();
  TSimpleFont(const TSimpleFont&) = delete;
  TSimpleFont& operator=(const TSimpleFont&) = delete;

  // Keeps the device and makes the font; on failure the font stays empty.
  void Attach(const plat::DevicePtr& Device);
  void DeviceLost();
  void DeviceReset();
  void Detach();
  // Text (Windows-1252) with its top-left corner at (X, Y); nothing while the font is empty.
  void DrawText(int32_t X, int32_t Y, const std::string& Text, D3DCOLOR Color);

  plat::FontPtr D3DXFont;
  plat::DevicePtr Device;
  std::string FaceName = "Verdana";
  int32_t FontHeight = -12;
};
