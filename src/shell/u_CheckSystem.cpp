/*
 * Examines the machine and stores what the rest of the program may use. Before the engine starts,
 * it checks the DirectX version and the data files and fills DisplayModeList with coded strings.
 * Once a device exists, ProbeMultisample fills the AntiAlias table that FallbackMultisample reads,
 * and ReadTextureLimits and SetProjectionAspect work from the engine's values. Results go mostly
 * to shared variables, so the order of calls matters.
 */
#include "shell/u_CheckSystem.h"

#include <algorithm>
#include <memory>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_resolution.h"
#include "platform/d3d.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/u_Variables.h"

namespace {

constexpr int ExitNoDisplayModes = 1;

constexpr const char* DirectXKey = "\\Software\\Microsoft\\DirectX";
constexpr const char* OldestDirectXVersion = "4.08.01.0000";

}  // namespace

// Depth 32 with 640 by 480 gives "3206400480". Readers cut the code at fixed positions: depth at
// 0, width at 2, height at 6.
std::string DisplayModeCode(int32_t Depth, int32_t Width, int32_t Height) {
  auto digits = [](int32_t v, size_t n) {
    std::string s = plat::IntToStr(v);
    // Pads but does not shorten: a five-digit width would shift the height behind it.
    if (s.size() < n) s.insert(0, n - s.size(), '0');
    return s;
  };
  return digits(Depth, 2) + digits(Width, 4) + digits(Height, 4);
}

std::string LanguageDigitOf(const std::string& EnglishName) {
  return plat::UpperCase(plat::Trim(EnglishName)) == "GERMAN" ? "1" : "0";
}

void TCheckSystem::GetDefaultLanguage(bool Normalize, std::string& Text) {
  Text = plat::LocaleEnglishLanguageName();
  if (Normalize) Text = LanguageDigitOf(Text);
}

bool TCheckSystem::CheckFileList(const std::string& FileName) {
  if (!plat::FileExists(FileName)) return false;
  plat::StringList list;
  if (!LoadDataList(FileName, BaseSeed, list) || list.Empty()) return false;
  const int64_t n = plat::StrToIntDef(list[0], 999999);
  bool result = list.Count() == n + 1;
  // Every line is tested, so a log of the test would name each missing file.
  for (int32_t i = 1; i < list.Count(); ++i)
    if (!plat::FileExists(list[i])) result = false;
  return result;
}

void TCheckSystem::CheckDirectXVersion() {
  if (!plat::RegistryKeyExists(DirectXKey)) {
    plat::MessageDlg("DirectX not found.\r\nPlease Install.\r\n\r\nProgram terminates...   ", plat::DialogKind::Error);
    plat::PostQuitMessage(0);
    return;
  }
  std::string version;
  plat::RegistryReadString(DirectXKey, "version", version);  // a missing value reads as ""
  // Character by character on the codes, as the run-time library compares strings.
  const std::string oldest = OldestDirectXVersion;
  // Text comparison works here because the version fields are zero-padded: "4.09.00.0904" differs
  // first at the 9 against the 8 and is newer, "4.07.00.0700" is older. An empty version sorts
  // before everything and so counts as old.
  const bool older = std::lexicographical_compare(
      version.begin(), version.end(), oldest.begin(), oldest.end(),
      [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
  if (older) {
    plat::MessageDlg(
        "You are using an old\r\nversion of DirectX.\r\n\r\nYou need to update to   \r\nDirectX 8.1.\r\n\r\n"
        "Program terminates...",
        plat::DialogKind::Warning);
    plat::PostQuitMessage(0);
  }
}

bool TCheckSystem::HasSoundDevice() { return plat::SoundDevicePresent(); }

// Each fullscreen entry is the ten-character code followed by the mode's index in the enumeration;
// window entries, put in front, start with "99" and have no index. Ends the process when Direct3D,
// a usable device or a fitting mode is missing.
void TCheckSystem::BuildResolutionList(int32_t MinWidth, int32_t MinHeight, int32_t MaxWidth, int32_t MaxHeight,
                                       int32_t MinBpp, int32_t MaxBpp, int32_t /*Unused*/, bool FourThreeOnly) {
  DesktopDepth = static_cast<uint16_t>(plat::DesktopBitsPerPixel());

  plat::Direct3DPtr d3d = plat::Direct3DCreate8(220);
  if (!d3d) {
    plat::ShowMessage("Error initiating Direct3D.\rPlease check your DirectX Version !");
    plat::Halt(ExitNoDisplayModes);
  }
  auto gs = std::make_unique<TGraphicSystem>();
  EnumerateGraphics(*d3d, 16, 0, *gs);
  // Adapter 0's device 0: the enumeration packs the usable ones to the front.
  const TD3DDeviceInfo& device = gs->Adapters[0].Devices[0];

  // Frees the list of an earlier call, so the method can run again.
  delete DisplayModeList;
  DisplayModeList = new plat::StringList();
  if (gs->AdapterCount < 1 || gs->Adapters[0].DeviceCount < 1 || device.ModeCount < 1) {
    plat::ShowMessage("Can`t init HAL-modes.\rProgram terminates!");
    plat::Halt(ExitNoDisplayModes);
  }

  plat::StringList& list = *DisplayModeList;
  // The cap keeps the loop inside the Modes array.
  const int32_t modes = std::min(device.ModeCount, MaxModesPerDevice);
  for (int32_t k = 0; k < modes; ++k) {
    const TDisplayModeEntry& mode = device.Modes[k];
    // 24-bit and both 32-bit formats count as depth 32, every other format as 16.
    const bool deep = mode.Format == D3DFMT_R8G8B8 || mode.Format == D3DFMT_A8R8G8B8 || mode.Format == D3DFMT_X8R8G8B8;
    const int32_t depth = deep ? 32 : 16;
    const std::string code = DisplayModeCode(depth, mode.Width, mode.Height);
    // Compares just the ten code characters, not the index behind them. Two formats that share
    // depth and size thus make one entry, and the first one enumerated wins.
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const std::string& e) { return e.compare(0, 10, code) == 0; });
    if (known) continue;
    if (depth < MinBpp || depth > MaxBpp || mode.Width < MinWidth || mode.Width > MaxWidth ||
        mode.Height < MinHeight || mode.Height > MaxHeight)
      continue;
    // 1024 by 768 passes, as 768 * 4 and 1024 * 3 are both 3072; 1280 by 1024 gives 4096 against
    // 3840 and is dropped.
    if (FourThreeOnly && int64_t{mode.Height} * 4 != int64_t{mode.Width} * 3) continue;
    list.Add(code + plat::IntToStr(k));
  }
  // The reference named device points into gs and must not be used from here on.
  gs.reset();
  d3d.reset();

  // Windows of the desktop's depth that fit inside the desktop go first.
  const std::string desktopDepth = DisplayModeCode(DesktopDepth, 0, 0).substr(0, 2);
  // Collected apart, because inserting into the list while iterating over it would invalidate the
  // loop.
  std::vector<std::string> windows;
  for (const std::string& e : list) {
    const int32_t w = plat::StrToIntDef(e.substr(2, 4), 0);
    const int32_t h = plat::StrToIntDef(e.substr(6, 4), 0);
    // The comparison is strict: a size equal to the desktop in either direction gets no window
    // entry.
    if (e.compare(0, 2, desktopDepth) == 0 && w < DesktopWidth && h < DesktopHeight)
      windows.push_back("99" + e.substr(2, 8));
  }
  // Inserting at i rather than at 0 keeps the windows in the order of the list.
  for (size_t i = 0; i < windows.size(); ++i) list.Insert(static_cast<int32_t>(i), windows[i]);

  if (list.Empty()) {
    plat::MessageDlg("Error reading resolutions.\r\nPlease reboot your PC\r\nand try again.\r\n\r\nProgram terminates...",
                     plat::DialogKind::Error);
    plat::Halt(ExitNoDisplayModes);
  }
}

// Row 0 of the table is for fullscreen, row 1 for windowed mode. Entries 2 to 16 stand for sample
// counts, and entry 1 is set when at least one of them works.
void TCheckSystem::ProbeMultisample() {
  if (!Engine || !Engine->Direct3D) return;
  const uint32_t adapter = Engine->DeviceCaps.AdapterOrdinal;
  const D3DDEVTYPE type = Engine->DeviceCaps.DeviceType;
  const D3DFORMAT colour = Engine->BackBufferDesc.Format;
  const D3DFORMAT depth = Engine->PresentParams.AutoDepthStencilFormat;
  for (int row = 0; row < 2; ++row) {
    const bool windowed = row == 1;
    uint8_t* supported = AntiAlias.Supported[row];
    supported[0] = 0;
    supported[1] = 0;
    for (int n = 2; n <= 16; ++n) {
      const auto samples = static_cast<D3DMULTISAMPLE_TYPE>(n);
      // Both formats must pass, because Direct3D wants the colour and depth surfaces used together
      // to have the same multisample type.
      const bool ok = plat::Succeeded(Engine->Direct3D->CheckDeviceMultiSampleType(adapter, type, colour, windowed, samples)) &&
                      plat::Succeeded(Engine->Direct3D->CheckDeviceMultiSampleType(adapter, type, depth, windowed, samples));
      supported[n] = ok ? 1 : 0;
      if (ok) supported[1] = 1;
    }
  }
}

// The loop runs upwards and the last hit stays, so the highest supported entry below the stored
// level wins: level 8 with 2 and 4 supported becomes 4. With no hit the level is unchanged, which
// is why Project1Main handles an entirely unsupported row itself.
void TCheckSystem::FallbackMultisample() {
  if (AntiAlias.Level == 0) return;
  const uint8_t* supported = AntiAlias.Supported[Engine && Engine->Fullscreen ? 0 : 1];
  // The table has entries 0..16; a stored level above 16 looks no further than entry 16.
  const int last = std::min<int>(AntiAlias.Level - 1, 16);
  for (int i = 0; i <= last; ++i)
    if (supported[i] == 1) AntiAlias.Level = static_cast<uint8_t>(i);
}

void TCheckSystem::ReadTextureLimits() {
  if (!Engine) return;
  // Limited before the cast, since 65536 would otherwise wrap to 0 in 16 bits.
  MaxTextureWidth = static_cast<uint16_t>(std::min<uint32_t>(Engine->DeviceCaps.MaxTextureWidth, 65535));
  MaxTextureHeight = static_cast<uint16_t>(std::min<uint32_t>(Engine->DeviceCaps.MaxTextureHeight, 65535));
}

// Returns true when the desktop's shape was used, which takes fullscreen and a desktop that is not
// 4:3. For 1920 by 1080, 5760 differs from 4320, so the aspect is 1.78; for 1024 by 768 both
// products are 3072 and the engine's size decides.
bool TCheckSystem::SetProjectionAspect() {
  if (!Engine || !Camera) return false;
  const bool desktop = Engine->Fullscreen && int32_t{DesktopWidth} * 3 != int32_t{DesktopHeight} * 4 && DesktopHeight > 0;
  if (desktop)
    Camera->Aspect = static_cast<float>(DesktopWidth) / static_cast<float>(DesktopHeight);
  else if (Engine->Height > 0)
    Camera->Aspect = static_cast<float>(Engine->Width) / static_cast<float>(Engine->Height);
  Camera->SetProjection(Camera->Fov, Camera->Aspect, 30.0f, 1700.0f);
  return desktop;
}
