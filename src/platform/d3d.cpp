// The Direct3D object: adapters, display modes, capabilities, format and multisample checks
// and device creation; with the format and vertex-size helpers the device files share.
#include "platform/d3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/d3d_formats.h"
#include "platform/device_gl.h"
#include "platform/device_record.h"
#include "platform/system_info.h"

namespace plat {

// ---------------------------------------------------------------- helpers
uint32_t FormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    // The 24-bit depth formats fill a whole 32-bit word with stencil or unused bits, so they count
    // 4 bytes, not 3.
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_R3G3B2:
      return 1;
    default:
      return 0;
  }
}

// Adds up the parts the format bits name. XYZRHW with diffuse and one texture set gives 16 + 4 + 8
// = 28; XYZ with normal and one set gives 12 + 12 + 8 = 32.
uint32_t FvfStride(uint32_t fvf) {
  uint32_t s = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: s += 12; break;
    case D3DFVF_XYZRHW: s += 16; break;
    default:
      // The remaining position codes are XYZ plus blend weights and go up in twos from XYZRHW (4).
      // Code 6 has one weight, 12 + 4 = 16 bytes; code 8 has two, 20 bytes. A position code of 0
      // adds nothing.
      if (fvf & D3DFVF_POSITION_MASK) s += 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - 4) / 2);
      break;
  }
  if (fvf & D3DFVF_NORMAL) s += 12;
  if (fvf & D3DFVF_PSIZE) s += 4;
  if (fvf & D3DFVF_DIFFUSE) s += 4;
  if (fvf & D3DFVF_SPECULAR) s += 4;
  // The number of texture sets is a small integer inside the format word, not a flag. Each set
  // counts as two floats, 8 bytes.
  s += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  return s;
}

uint32_t VertexCountOf(D3DPRIMITIVETYPE type, uint32_t n) {
  // Without this test a strip or fan of no primitives would ask for 2 vertices and a line strip
  // for 1. For 4 triangles a list needs 12 vertices, a strip or fan 6.
  if (n == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

bool IsBackBufferFormat(D3DFORMAT f) {
  return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_R8G8B8;
}

// CheckDeviceFormat answers from this fixed list for everything but depth-stencil use, so an
// adapter description cannot widen or narrow the texture formats.
bool IsTextureFormat(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_A4R4G4B4 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_X1R5G5B5;
}

bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D15S1 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8 ||
         f == D3DFMT_D24X4S4 || f == D3DFMT_D32 || f == D3DFMT_D16_LOCKABLE;
}

namespace {

// A weak reference, so remembering the device does not keep it alive: it still goes when its last
// DevicePtr is cleared.
std::weak_ptr<Device>& LastDevice() {
  static std::weak_ptr<Device> d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- the Direct3D object
namespace {

// Process-wide settings read by Direct3DCreate8 and CurrentDeviceBackend. An empty optional means
// nothing is set, which keeps a scripted list of no adapters distinct from no script.
struct D3DOverrides {
  std::optional<std::vector<AdapterDescription>> script;
  bool createFails = false;
  std::optional<DeviceBackend> backend;
};

D3DOverrides& Overrides() {
  static D3DOverrides o;
  return o;
}

}  // namespace

D3DPRESENT_PARAMETERS WindowedPresentParams(uint32_t width, uint32_t height, D3DFORMAT format) {
  // Fields not set below stay zero: no device window, so CreateDevice takes the focus window, and
  // no multisampling.
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = format;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = 1;
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

// Capabilities not named here read as zero, meaning absent. SystemAdapter replaces the texture
// limits when OpenGL reports its own.
D3DCAPS8 StandardCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA;
  c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 8;
  c.MaxActiveLights = 8;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.MaxPointSize = 1.0f;
  c.MaxAnisotropy = 1;
  return c;
}

AdapterDescription SystemAdapter() {
  AdapterDescription a;
  a.Description = "OpenGL display adapter";
  DesktopInfo d = GetDesktopInfo();
  // This format also decides which windowed devices are possible, since CheckDeviceType refuses a
  // windowed display format other than the desktop's.
  D3DFORMAT desktopFormat = d.BitsPerPixel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  a.Desktop = D3DDISPLAYMODE{static_cast<uint32_t>(d.Width), static_cast<uint32_t>(d.Height),
                             static_cast<uint32_t>(d.RefreshRate), desktopFormat};
  struct Size {
    uint32_t w, h;
  };
  std::vector<D3DDISPLAYMODE> modes;
  const Size standard[] = {{640, 480},   {800, 600},   {1024, 768}, {1152, 864},
                           {1280, 960},  {1280, 1024}, {1600, 1200}};
  // A standard size larger than the desktop cannot be shown full screen (the picture is a
  // desktop-sized window): only those that fit are offered, and 640 x 480 always, so a
  // display smaller than that still has a mode.
  for (const Size& s : standard) {
    // On a 1366 x 768 desktop 800 x 600 and 1024 x 768 stay, while 1152 x 864 drops out for its
    // height and 1600 x 1200 for both sides.
    if (s.w != 640 && (s.w > a.Desktop.Width || s.h > a.Desktop.Height)) continue;
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) modes.push_back(D3DDISPLAYMODE{s.w, s.h, 60, f});
  }
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    modes.push_back(D3DDISPLAYMODE{a.Desktop.Width, a.Desktop.Height, 60, f});
  // Without video the fixed sizes above still make a usable list; SDL's modes only add to it.
  if (EnsureVideo()) {
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0 || m.format == SDL_PIXELFORMAT_UNKNOWN) continue;
      int bpp = static_cast<int>(SDL_BITSPERPIXEL(m.format));
      D3DFORMAT f = bpp <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
      modes.push_back(D3DDISPLAYMODE{static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                                     static_cast<uint32_t>(m.refresh_rate), f});
    }
  }
  // Sorting by every field that the duplicate test compares puts equal modes side by side, which
  // std::unique needs because it only drops neighbours. Changing one comparison means changing the
  // other.
  std::stable_sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
    if (x.Format != y.Format) return x.Format > y.Format;  // R5G6B5 (23) before X8R8G8B8 (22)
    if (x.Width != y.Width) return x.Width < y.Width;
    if (x.Height != y.Height) return x.Height < y.Height;
    return x.RefreshRate < y.RefreshRate;
  });
  modes.erase(std::unique(modes.begin(), modes.end(),
                          [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
                            // The refresh rate counts as well, so 1024 x 768 at 60 and at 75 Hz
                            // stay two modes, while a desktop size that is also a standard size is
                            // listed once per format.
                            return x.Width == y.Width && x.Height == y.Height && x.Format == y.Format &&
                                   x.RefreshRate == y.RefreshRate;
                          }),
              modes.end());
  a.Modes = modes;
  a.DeviceFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  a.DepthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
  a.Caps = StandardCaps();
  a.MultiSampleCounts = {2, 4};
  // With the recording backend, or when the GL query gives no valid answer, the standard 4096
  // texture limit and the 2 and 4 sample counts stand.
  if (CurrentDeviceBackend() == DeviceBackend::OpenGL) {
    GlLimits lim = QueryGlLimits();
    if (lim.valid) {
      a.Caps.MaxTextureWidth = lim.maxTextureSize;
      a.Caps.MaxTextureHeight = lim.maxTextureSize;
      a.MultiSampleCounts = lim.sampleCounts;
    }
  }
  return a;
}

// The object keeps its own list, and no method changes it afterwards, so adapter and mode numbers
// stay valid for its whole life.
Direct3D::Direct3D(std::vector<AdapterDescription> adapters) : adapters_(std::move(adapters)) {}

uint32_t Direct3D::GetAdapterCount() const { return static_cast<uint32_t>(adapters_.size()); }

Result Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER8* id) const {
  if (adapter >= adapters_.size() || !id) return D3DERR_INVALIDCALL;
  *id = D3DADAPTER_IDENTIFIER8{};
  std::snprintf(id->Driver, sizeof id->Driver, "%s", "opengl");
  std::snprintf(id->Description, sizeof id->Description, "%s", adapters_[adapter].Description.c_str());
  return S_OK;
}

// An unknown adapter has 0 modes, so a loop over its modes simply does not run.
uint32_t Direct3D::GetAdapterModeCount(uint32_t adapter) const {
  return adapter < adapters_.size() ? static_cast<uint32_t>(adapters_[adapter].Modes.size()) : 0;
}

Result Direct3D::EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* out) const {
  // The adapter number must be tested before the mode number, because the mode test already
  // indexes adapters_.
  if (adapter >= adapters_.size() || !out || mode >= adapters_[adapter].Modes.size()) return D3DERR_INVALIDCALL;
  *out = adapters_[adapter].Modes[mode];
  return S_OK;
}

Result Direct3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const {
  if (adapter >= adapters_.size() || !out) return D3DERR_INVALIDCALL;
  *out = adapters_[adapter].Desktop;
  return S_OK;
}

Result Direct3D::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                 D3DFORMAT backBufferFormat, bool windowed) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const AdapterDescription& a = adapters_[adapter];
  // A window shares the desktop's format. On an X8R8G8B8 desktop a windowed R5G6B5 display is
  // refused here, while full screen goes on to the list below.
  if (windowed && displayFormat != a.Desktop.Format) return D3DERR_NOTAVAILABLE;
  const auto& f = a.DeviceFormats;
  if (std::find(f.begin(), f.end(), displayFormat) == f.end()) return D3DERR_NOTAVAILABLE;
  if (backBufferFormat != displayFormat && std::find(f.begin(), f.end(), backBufferFormat) == f.end())
    return D3DERR_NOTAVAILABLE;
  return S_OK;
}

Result Direct3D::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                   D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const AdapterDescription& a = adapters_[adapter];
  if (std::find(a.DeviceFormats.begin(), a.DeviceFormats.end(), adapterFormat) == a.DeviceFormats.end())
    return D3DERR_NOTAVAILABLE;
  // Depth formats come from the adapter's own list, so a scripted adapter can leave some out.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    if (resourceType != D3DRTYPE_SURFACE && resourceType != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    const auto& d = a.DepthFormats;
    return std::find(d.begin(), d.end(), checkFormat) != d.end() ? S_OK : D3DERR_NOTAVAILABLE;
  }
  return IsTextureFormat(checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

// The three formats are looked up independently: any listed depth format goes with any listed
// render target.
Result Direct3D::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                        D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const AdapterDescription& a = adapters_[adapter];
  const auto& f = a.DeviceFormats;
  if (std::find(f.begin(), f.end(), adapterFormat) == f.end() ||
      std::find(f.begin(), f.end(), renderTargetFormat) == f.end())
    return D3DERR_NOTAVAILABLE;
  const auto& d = a.DepthFormats;
  return std::find(d.begin(), d.end(), depthStencilFormat) != d.end() ? S_OK : D3DERR_NOTAVAILABLE;
}

Result Direct3D::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, bool,
                                            D3DMULTISAMPLE_TYPE multiSample) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // No multisampling succeeds before the surface format is looked at, so it holds for any format
  // on a HAL device.
  if (multiSample == D3DMULTISAMPLE_NONE) return S_OK;
  const AdapterDescription& a = adapters_[adapter];
  bool known = IsBackBufferFormat(surfaceFormat) || IsDepthFormat(surfaceFormat);
  if (!known) return D3DERR_NOTAVAILABLE;
  const auto& m = a.MultiSampleCounts;
  // The enumeration value is the sample count itself: four samples is 4, which is found in a list
  // of 2 and 4.
  return std::find(m.begin(), m.end(), static_cast<uint32_t>(multiSample)) != m.end() ? S_OK : D3DERR_NOTAVAILABLE;
}

Result Direct3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) const {
  if (adapter >= adapters_.size() || !caps) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  *caps = adapters_[adapter].Caps;
  // The stored capabilities describe no particular adapter number, so the one asked for is filled
  // into the copy.
  caps->AdapterOrdinal = adapter;
  caps->DeviceType = type;
  return S_OK;
}

Result Direct3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t,
                              D3DPRESENT_PARAMETERS* params, DevicePtr* out) {
  if (!out || !params || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  // From here on a failure leaves the caller with a null device. It also drops the caller's old
  // reference, which may destroy an earlier device before the new one is made.
  out->reset();
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  HWND window = params->hDeviceWindow ? static_cast<HWND>(params->hDeviceWindow) : focusWindow;
  // Work goes on in a copy, so the caller's parameters change only when creation succeeds.
  D3DPRESENT_PARAMETERS p = *params;
  p.hDeviceWindow = window;
  // This comes before the multisample check, which needs the final back buffer format: an unknown
  // windowed format has become X8R8G8B8 by then.
  if (Result v = Device::NormalizeParams(window, p); v != S_OK) return v;
  D3DCAPS8 caps{};
  // The result needs no test: the adapter number and device type were checked above and the
  // pointer is not null.
  GetDeviceCaps(adapter, type, &caps);
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE &&
      CheckDeviceMultiSampleType(adapter, type, p.BackBufferFormat, p.Windowed != 0, p.MultiSampleType) != S_OK)
    return D3DERR_INVALIDCALL;
  DevicePtr dev;
  Result r;
  if (CurrentDeviceBackend() == DeviceBackend::Recording)
    r = CreateRecordingDevice(window, caps, p, &dev);
  else
    r = CreateGlDevice(window, caps, p, &dev);
  if (r != S_OK) return r;
  // The window is touched only once a device exists, so a failed creation does not reach this
  // step. The caller then gets the completed parameters, such as a back buffer size taken from the
  // client area.
  dev->ApplyPresentationToWindow();
  *params = dev->PresentParameters();
  LastDevice() = dev;
  *out = dev;
  return S_OK;
}

// Without a script each call describes the system afresh, so a new object sees the desktop and
// backend of that moment; older objects keep their list.
Direct3DPtr Direct3DCreate8(uint32_t sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || Overrides().createFails) return nullptr;
  if (Overrides().script) return std::make_shared<Direct3D>(*Overrides().script);
  return std::make_shared<Direct3D>(std::vector<AdapterDescription>{SystemAdapter()});
}

// An empty optional brings back the system's adapter. Direct3D objects already made hold their own
// copy and do not change.
void SetDirect3DScriptForTests(std::optional<std::vector<AdapterDescription>> adapters) {
  Overrides().script = std::move(adapters);
}

void SetDirect3DCreateFailsForTests(bool fails) { Overrides().createFails = fails; }

// Takes effect at the next device creation or adapter query; a living device keeps its backend.
void SetDeviceBackend(DeviceBackend backend) { Overrides().backend = backend; }

DeviceBackend CurrentDeviceBackend() {
  // A backend set in code wins over the environment. KK_DEVICE is read again on each call until
  // then, and any value but the two below means OpenGL.
  if (Overrides().backend) return *Overrides().backend;
  const char* env = std::getenv("KK_DEVICE");
  if (env && (std::string(env) == "record" || std::string(env) == "recording")) return DeviceBackend::Recording;
  return DeviceBackend::OpenGL;
}

// Null when no device was made or the last one is gone, even if an older device still lives.
DevicePtr LastCreatedDevice() { return LastDevice().lock(); }

}  // namespace plat
