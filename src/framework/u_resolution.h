// Enumeration of adapters, devices and full-screen display modes into a TGraphicSystem,
// the depth-stencil choice and the mode search. (The hand-picking resolution dialog is
// not part of this program: the scene never shows it.)
#pragma once
#include <cstdint>
#include <string>

#include "platform/d3d.h"

constexpr int32_t MaxAdapters = 4;
constexpr int32_t MaxDevicesPerAdapter = 5;
constexpr int32_t MaxModesPerDevice = 150;
constexpr int32_t MaxDistinctModes = 120;
constexpr int32_t MaxDistinctFormats = 20;

// Result of EnumerateGraphics when no adapter has a usable device.
constexpr plat::Result ResultNoUsableAdapter = plat::MakeResult(0x82000003u);

struct TDisplayModeEntry {
  int32_t Width;
  int32_t Height;
  D3DFORMAT Format;
  uint32_t BehaviorFlags;  // D3DCREATE flags for CreateDevice
  D3DFORMAT DepthStencilFormat;
};

struct TD3DDeviceInfo {
  D3DDEVTYPE DeviceType;
  D3DCAPS8 Caps;
  std::string Name;
  uint8_t CanRenderWindowed;
  int32_t ModeCount;
  TDisplayModeEntry Modes[MaxModesPerDevice];
  int32_t CurrentMode;
  uint8_t Windowed;
  D3DMULTISAMPLE_TYPE MultiSampleType;
};

struct TD3DAdapterInfo {
  D3DADAPTER_IDENTIFIER8 AdapterIdentifier;  // reserved: the enumeration leaves it zero
  D3DDISPLAYMODE DesktopMode;
  int32_t DeviceCount;
  TD3DDeviceInfo Devices[MaxDevicesPerAdapter];
  int32_t CurrentDevice;
};

struct TGraphicSystem {
  TD3DAdapterInfo Adapters[MaxAdapters];
  int32_t AdapterCount;
  int32_t CurrentAdapter;
};

// 0, or ResultNoUsableAdapter. Surplus adapters, devices, modes and formats beyond the
// records' sizes are ignored.
plat::Result EnumerateGraphics(plat::Direct3D& D3D, int32_t MinDepthBits, int32_t MinStencilBits, TGraphicSystem& GS);
plat::Result EnumerateGraphics(const plat::Direct3DPtr& D3D, int32_t MinDepthBits, int32_t MinStencilBits,
                               TGraphicSystem& GS);

bool PickDepthStencilFormat(uint16_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, int32_t MinStencilBits,
                            int32_t MinDepthBits, plat::Direct3D& D3D, D3DFORMAT& Format);

bool FormatHasBpp(D3DFORMAT Format, int32_t Bpp);

// Index of the first mode of that size whose format has Bpp bits, or -1.
int32_t FindMode(const TD3DDeviceInfo& Device, int32_t Width, int32_t Height, int32_t Bpp);
