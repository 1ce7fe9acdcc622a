/*
 * Wraps one font object bound to a device: Attach makes it, DeviceLost and DeviceReset bracket a
 * device reset, and Detach lets go of both. While the font is null, drawing and the reset calls do
 * nothing.
 */
#include "framework/u_font.h"

using namespace plat;

TSimpleFont::~TSimpleFont() { Detach(); }

void TSimpleFont::Attach(const DevicePtr& NewDevice) {
  Device = NewDevice;
  FontSpec spec;
  spec.Height = FontHeight;
  spec.FaceName = FaceName;  // width, weight and character set 0: the defaults
  if (Failed(D3DXCreateFont(Device, spec, &D3DXFont))) D3DXFont = nullptr;
}

void TSimpleFont::DeviceLost() {
  if (D3DXFont) D3DXFont->OnLostDevice();
}

void TSimpleFont::DeviceReset() {
  if (D3DXFont) D3DXFont->OnResetDevice();
}

void TSimpleFont::Detach() {
  // The font is let go before the device it was made with.
  D3DXFont = nullptr;
  Device = nullptr;
}

void TSimpleFont::DrawText(int32_t X, int32_t Y, const std::string& Text, D3DCOLOR Color) {
  if (!D3DXFont) return;
  RECT r{X, Y, -1, -1};
  D3DXFont->Begin();
  D3DXFont->DrawTextA(Text.c_str(), static_cast<int32_t>(Text.size()), &r, 0, Color);
  D3DXFont->End();
}
