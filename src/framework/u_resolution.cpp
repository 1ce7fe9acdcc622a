/*
 * Fills a TGraphicSystem with the adapters, devices and display modes a scene can use, and
 * searches the result. For each adapter EnumerateGraphics first gathers distinct modes and their
 * formats, then tests every format once per device, with PickDepthStencilFormat finding its depth
 * buffer, and finally copies the modes whose format passed. Devices without modes and adapters
 * without devices are not counted. FindMode later looks up a size and colour depth in a device's
 * list.
 */
#include "framework/u_resolution.h"

#include <algorithm>
#include <cstring>

using namespace plat;

namespace {

struct DeviceTypeEntry {
  D3DDEVTYPE Type;
  const char* Name;
};
// With this one entry an adapter ends up with one device at most.
constexpr DeviceTypeEntry DeviceTypes[] = {{D3DDEVTYPE_HAL, "HAL"}};

bool Is16Bit(D3DFORMAT f) { return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5; }

struct ModeKey {
  uint32_t Width, Height;
  D3DFORMAT Format;
};

}  // namespace

// Groups formats by the depth a caller asks for, not by exact width: the 15-bit formats count as
// 16 and R8G8B8 as 32. A Bpp of 24 therefore matches nothing.
bool FormatHasBpp(D3DFORMAT Format, int32_t Bpp) {
  if (Bpp == 16) return Is16Bit(Format);
  if (Bpp == 32) return Format == D3DFMT_R8G8B8 || Format == D3DFMT_A8R8G8B8 || Format == D3DFMT_X8R8G8B8;
  return false;
}

int32_t FindMode(const TD3DDeviceInfo& Device, int32_t Width, int32_t Height, int32_t Bpp) {
  // Keeps the search inside Modes whatever the count says.
  int32_t n = std::clamp(Device.ModeCount, 0, MaxModesPerDevice);
  for (int32_t k = 0; k < n; ++k) {
    const TDisplayModeEntry& m = Device.Modes[k];
    if (m.Width == Width && m.Height == Height && FormatHasBpp(m.Format, Bpp)) return k;
  }
  return -1;
}

// Takes the stencil bits before the depth bits, the other way round from EnumerateGraphics. When
// nothing fits, Format is left untouched.
bool PickDepthStencilFormat(uint16_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, int32_t MinStencilBits,
                            int32_t MinDepthBits, Direct3D& D3D, D3DFORMAT& Format) {
  struct Candidate {
    D3DFORMAT Format;
    bool Tried;
  };
  // The order is the preference. For 16 depth bits and no stencil, D16 is asked first, D15S1 is
  // skipped and the 24- and 32-bit formats follow; for 8 stencil bits only D24S8 remains.
  const Candidate candidates[] = {
      {D3DFMT_D16, MinDepthBits <= 16 && MinStencilBits == 0},
      {D3DFMT_D15S1, MinDepthBits <= 15 && MinStencilBits <= 1},
      {D3DFMT_D24X8, MinDepthBits <= 24 && MinStencilBits == 0},
      {D3DFMT_D24S8, MinDepthBits <= 24 && MinStencilBits <= 8},
      {D3DFMT_D24X4S4, MinDepthBits <= 24 && MinStencilBits <= 4},
      {D3DFMT_D32, MinDepthBits <= 32 && MinStencilBits == 0},
  };
  for (const Candidate& c : candidates) {
    if (!c.Tried) continue;
    // The format has to exist as a depth-stencil surface and also work with a render target of the
    // adapter's format; either test alone is not enough.
    if (Succeeded(D3D.CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                        c.Format)) &&
        Succeeded(D3D.CheckDepthStencilMatch(Adapter, DeviceType, AdapterFormat, AdapterFormat, c.Format))) {
      Format = c.Format;
      return true;
    }
  }
  return false;
}

Result EnumerateGraphics(const Direct3DPtr& D3D, int32_t MinDepthBits, int32_t MinStencilBits, TGraphicSystem& GS) {
  if (!D3D) return E_FAIL;
  return EnumerateGraphics(*D3D, MinDepthBits, MinStencilBits, GS);
}

Result EnumerateGraphics(Direct3D& D3D, int32_t MinDepthBits, int32_t MinStencilBits, TGraphicSystem& GS) {
  GS.AdapterCount = 0;
  GS.CurrentAdapter = 0;
  uint32_t adapterCount = D3D.GetAdapterCount();
  for (uint32_t a = 0; a < adapterCount && GS.AdapterCount < MaxAdapters; ++a) {
    // The record is counted only at the end of the pass, so an adapter without a usable device has
    // its record overwritten by the next one.
    TD3DAdapterInfo& R = GS.Adapters[GS.AdapterCount];
    std::memset(&R.AdapterIdentifier, 0, sizeof R.AdapterIdentifier);
    R.DesktopMode = D3DDISPLAYMODE{};
    D3D.GetAdapterDisplayMode(a, &R.DesktopMode);
    R.DeviceCount = 0;
    R.CurrentDevice = 0;

    D3DFORMAT formats[MaxDistinctFormats];
    int formatCount = 0;
    // The desktop format has to stay at index 0, because the windowed test below reads usable[0].
    formats[formatCount++] = R.DesktopMode.Format;
    ModeKey distinct[MaxDistinctModes];
    int distinctCount = 0;
    uint32_t modeCount = D3D.GetAdapterModeCount(a);
    for (uint32_t i = 0; i < modeCount; ++i) {
      D3DDISPLAYMODE m{};
      if (Failed(D3D.EnumAdapterModes(a, i, &m))) continue;
      if (m.Width < 640 || m.Height < 480) continue;
      // Modes that differ only in refresh rate collapse into one, as only size and format are
      // compared.
      bool seen = false;
      for (int k = 0; k < distinctCount && !seen; ++k)
        seen = distinct[k].Width == m.Width && distinct[k].Height == m.Height && distinct[k].Format == m.Format;
      if (seen || distinctCount == MaxDistinctModes) continue;
      bool known = std::find(formats, formats + formatCount, m.Format) != formats + formatCount;
      if (!known) {
        if (formatCount == MaxDistinctFormats) continue;  // a format the record cannot hold
        formats[formatCount++] = m.Format;
      }
      distinct[distinctCount++] = ModeKey{m.Width, m.Height, m.Format};
    }

    for (const DeviceTypeEntry& t : DeviceTypes) {
      if (R.DeviceCount >= MaxDevicesPerAdapter) break;
      TD3DDeviceInfo& D = R.Devices[R.DeviceCount];
      D.DeviceType = t.Type;
      D.Caps = D3DCAPS8{};
      D3D.GetDeviceCaps(a, t.Type, &D.Caps);
      D.Name = t.Name;
      D.ModeCount = 0;
      D.CurrentMode = 0;
      D.CanRenderWindowed = 0;
      D.Windowed = 0;
      D.MultiSampleType = D3DMULTISAMPLE_NONE;

      // These three arrays run parallel to formats, so each test is made once per format and not
      // once per mode.
      bool usable[MaxDistinctFormats] = {};
      uint32_t behavior[MaxDistinctFormats] = {};
      D3DFORMAT depth[MaxDistinctFormats] = {};
      bool hwtl = (D.Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
      bool pure = (D.Caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0;
      for (int f = 0; f < formatCount; ++f) {
        if (Failed(D3D.CheckDeviceType(a, t.Type, formats[f], formats[f], false))) continue;
        // A pure device is asked for only together with hardware vertex processing; without that
        // the flags fall back to software.
        if (hwtl && pure)
          behavior[f] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        else if (hwtl)
          behavior[f] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        else
          behavior[f] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        // A format with no fitting depth buffer is dropped together with all its modes.
        usable[f] = PickDepthStencilFormat(static_cast<uint16_t>(a), t.Type, formats[f], MinStencilBits, MinDepthBits,
                                           D3D, depth[f]);
      }

      for (int k = 0; k < distinctCount && D.ModeCount < MaxModesPerDevice; ++k) {
        // The search always finds an entry, since a mode was kept above only once its format was
        // in the list.
        int f = static_cast<int>(std::find(formats, formats + formatCount, distinct[k].Format) - formats);
        if (!usable[f]) continue;
        D.Modes[D.ModeCount++] = TDisplayModeEntry{static_cast<int32_t>(distinct[k].Width),
                                                   static_cast<int32_t>(distinct[k].Height), distinct[k].Format,
                                                   behavior[f], depth[f]};
      }

      // Default mode: the first 16-bit one at 640x480, else the last at that size, else 0. With
      // 640x480 in X8R8G8B8 at 0, R5G6B5 at 3 and X1R5G5B5 at 5, mode 3 is taken.
      int32_t first16 = -1, last640 = -1;
      for (int32_t k = 0; k < D.ModeCount; ++k) {
        if (D.Modes[k].Width != 640 || D.Modes[k].Height != 480) continue;
        if (first16 < 0 && Is16Bit(D.Modes[k].Format)) first16 = k;
        last640 = k;
      }
      D.CurrentMode = first16 >= 0 ? first16 : (last640 >= 0 ? last640 : 0);

      // A window shares the desktop's format, so that format has to be usable as well as the
      // capability being there.
      D.CanRenderWindowed = usable[0] && (D.Caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) ? 1 : 0;
      if (D.ModeCount > 0) ++R.DeviceCount;
    }
    if (R.DeviceCount > 0) ++GS.AdapterCount;
  }
  return GS.AdapterCount > 0 ? S_OK : ResultNoUsableAdapter;
}
