// The settings file FIRSTINT.CFG, the command-line language switch, the design
// resolution DEFRESO.TXT and switching the display mode.
//
// A settings file that is damaged (too short, text where a number belongs, a value out
// of its range, or bytes that decipher to nothing sensible) is read line by line: every
// line that cannot be used takes its default, the others keep their value.
#include <algorithm>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_music.h"
#include "platform/command_line.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"

namespace {

constexpr const char* SettingsFileName = "FIRSTINT.CFG";
constexpr const char* DesignResolutionFileName = "DEFRESO.TXT";
constexpr const char* DefaultModeCode = "1608000600";
constexpr int WindowDepth = 99;  // colour-depth digits of a window entry
constexpr int ExitNoDisplayModes = 1;

// The lines of an enciphered list; an unreadable file gives no lines.
plat::StringList ReadList(const std::string& FileName) {
  plat::StringList lines;
  LoadDataList(FileName, BaseSeed, lines);
  return lines;
}

// Line i of lines as a number of T in lo .. hi; false when it is missing or is none.
template <typename T>
bool NumberLine(const plat::StringList& lines, int32_t i, T lo, T hi, T& out) {
  T v{};
  if (i >= lines.Count() || !plat::TryStrToIntT<T>(lines[i], v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Line i as a byte below count (a list of count entries; 0 entries allow only 0), else 0.
uint8_t IndexLine(const plat::StringList& lines, int32_t i, int32_t count) {
  uint8_t v = 0;
  const int32_t last = std::clamp(count, 1, 256) - 1;
  return NumberLine<uint8_t>(lines, i, 0, static_cast<uint8_t>(last), v) ? v : 0;
}

uint8_t LocaleLanguage() {
  std::string text;
  CheckSystem->GetDefaultLanguage(true, text);
  return text == "1" ? 1 : 0;
}

// Depth, width and height of a display-mode code; false when its first ten
// characters are no code.
bool ParseModeCode(const std::string& Code, int32_t& Depth, int32_t& Width, int32_t& Height) {
  if (Code.size() < 10) return false;
  for (size_t i = 0; i < 10; ++i)
    if (Code[i] < '0' || Code[i] > '9') return false;
  Depth = plat::StrToInt(Code.substr(0, 2));
  Width = plat::StrToInt(Code.substr(2, 4));
  Height = plat::StrToInt(Code.substr(6, 4));
  return true;
}

// A window of size w on a desktop of size d starts centred, at 0 when it is larger.
int32_t CentredStart(int32_t Desktop, int32_t Size) { return Desktop > Size ? (Desktop - Size) / 2 : 0; }

}  // namespace

void TMenu::ReadStartupSettings() {
  std::string code = DefaultModeCode;
  Language = 0;
  AntiAlias.Level = 0;
  if (plat::FileExists(SettingsFileName)) {
    const plat::StringList lines = ReadList(SettingsFileName);
    if (lines.Count() > 0) code = lines[0];
    int32_t language = -1;
    NumberLine<int32_t>(lines, 1, -1000000000, 255, language);
    Language = language < 0 ? LocaleLanguage() : static_cast<uint8_t>(language);
    uint8_t level = 0;
    AntiAlias.Level = NumberLine<uint8_t>(lines, 13, 0, 16, level) ? level : 0;
  } else {
    Language = LocaleLanguage();
  }

  if (plat::ParamCount() >= 1) {
    const std::string p = plat::UpperCase(plat::ParamStr(1));
    if (p == "-E") Language = 0;
    if (p == "-G") Language = 1;
  }

  if (!DisplayModeList || DisplayModeList->Empty()) {
    plat::MessageBox(nullptr,
                     "No valid screen-resolution     \r\nwas found. Are you sure\r\nthat you have a graphic-\r\n"
                     "card installed ?????\r\n\r\nProgram terminates...",
                     plat::ApplicationTitle(), plat::MB_OK | plat::MB_ICONERROR);
    plat::Halt(ExitNoDisplayModes);
  }
  const plat::StringList& modes = *DisplayModeList;
  int32_t match = -1;
  for (int32_t i = 0; i < modes.Count(); ++i)
    if (modes[i].compare(0, 10, code) == 0) match = i;  // the last match wins
  if (match >= 0) {
    DisplayModeIndex = static_cast<uint16_t>(match);
  } else {
    // A mode no longer offered (another graphics card, a smaller desktop, a damaged
    // line): the first entry of the list, a window whenever windows are offered.
    code = modes[0].substr(0, 10);
    DisplayModeIndex = 0;
  }

  int32_t depth = 16, width = 800, height = 600;
  ParseModeCode(code, depth, width, height);  // every entry of the list is a code
  if (depth == WindowDepth) {
    ScreenSettings.Fullscreen = 0;
    ScreenSettings.ColourDepth = static_cast<uint8_t>(DesktopDepth);
  } else {
    ScreenSettings.Fullscreen = 1;
    ScreenSettings.ColourDepth = static_cast<uint8_t>(depth);
  }
  ScreenSettings.Width = static_cast<uint16_t>(width);
  ScreenSettings.Height = static_cast<uint16_t>(height);

  // The coordinate space of the menu layout; a size of 0 would scale everything away.
  ScreenSettings.DesignWidth = 800;
  ScreenSettings.DesignHeight = 600;
  if (plat::FileExists(DesignResolutionFileName)) {
    const plat::StringList lines = ReadList(DesignResolutionFileName);
    NumberLine<uint16_t>(lines, 0, 1, 65535, ScreenSettings.DesignWidth);
    NumberLine<uint16_t>(lines, 1, 1, 65535, ScreenSettings.DesignHeight);
  }
}

void TMenu::LoadSettings() {
  if (!plat::FileExists(SettingsFileName)) {
    MusicVolume = 29;
    MusicMode = 1;
    MusicTrack = 0;
    return;
  }
  const plat::StringList lines = ReadList(SettingsFileName);
  ObjectDetail = IndexLine(lines, 2, DetailLevelCount);
  TextureQuality = IndexLine(lines, 3, TextureLevelCount);
  MusicMode = IndexLine(lines, 4, MusicTrackCount + 2);  // 0 off, 1 random, m fixed track m - 1
  MusicTrack = 0;
  MusicVolume = IndexLine(lines, 6, 50);
  if (!SoundDevicePresent) MusicMode = 0;
  SoundsOn = lines.Count() > 7 && lines[7] == "1" && SoundDevicePresent ? 1 : 0;
  // Line 8 (the font shadow) is always "0": the shadow passes stay off.
  for (TFontShadow& shadow : FontShadows) shadow.Enabled = 0;
  FontIndex = IndexLine(lines, 9, FontCount);
  int8_t gamma = 0;
  Gamma = NumberLine<int8_t>(lines, 10, -10, 10, gamma) ? gamma : 0;
  if (Engine) {
    Engine->Brightness = Gamma * 18;
    Engine->SetBrightness(Gamma * 18);
  }
  MachineIndex = IndexLine(lines, 11, MachineList ? MachineList->Count() : 0);
  bool aspect = false;
  if (lines.Count() > 12 && plat::TryStrToBool(lines[12], aspect)) MonitorAspect = aspect ? 1 : 0;
  if (MonitorAspect && Engine && Engine->Fullscreen && Camera && DesktopHeight > 0) {
    Camera->Aspect = static_cast<float>(DesktopWidth) / static_cast<float>(DesktopHeight);
    Camera->SetProjection(Camera->Fov, Camera->Aspect, 30.0f, 1700.0f);
  }
}

void TMenu::SaveSettings() { WriteSettingsFile(); }

void TMenu::WriteSettingsFile() {
  // Only a run whose start-up loading finished has settings worth keeping.
  if (StartupStep < 100 || !Engine) return;
  plat::StringList lines;
  lines.Add(DisplayModeCode(Engine->Fullscreen ? Engine->Bpp : WindowDepth, Engine->Width, Engine->Height));
  for (int32_t v : {int32_t{Language}, int32_t{ObjectDetail}, int32_t{TextureQuality}, int32_t{MusicMode},
                    int32_t{MusicTrack}, int32_t{MusicVolume}})
    lines.Add(plat::IntToStr(v));
  lines.Add(SoundsOn ? "1" : "0");
  lines.Add("0");  // the font shadow
  lines.Add(plat::IntToStr(FontIndex));
  lines.Add(plat::IntToStr(Gamma));
  lines.Add(plat::IntToStr(MachineIndex));
  lines.Add(MonitorAspect ? "-1" : "0");
  lines.Add(plat::IntToStr(AntiAlias.Level));
  // The new file replaces the old one only once it is complete, so a failed write
  // keeps the settings that were there.
  try {
    TEncrypt cipher;
    cipher.SaveList(SettingsFileName, 0, lines, BaseSeed, false, true);
  } catch (const plat::FileError&) {
  }
}

void TMenu::ApplyDisplayMode(const std::string& Code, bool Force) {
  if (!Engine) return;
  bool levelChanged = true;
  if (!Force) {
    if (AntiAlias.PendingLevel == AntiAlias.Level)
      levelChanged = false;
    else
      AntiAlias.Level = AntiAlias.PendingLevel;
  }
  if (levelChanged)
    Engine->CurrentDeviceInfo().MultiSampleType =
        static_cast<D3DMULTISAMPLE_TYPE>(AntiAlias.Level > 1 ? AntiAlias.Level : 0);

  if (Force) {
    // A device reset in the current mode.
    Engine->ChangeMode(Engine->Width, Engine->Height, Engine->Fullscreen ? Engine->Bpp : DesktopDepth,
                       Engine->Fullscreen != 0);
  } else {
    int32_t depth = 0, width = 0, height = 0;
    if (!ParseModeCode(Code, depth, width, height)) {
      // No code: the current mode, so only a changed level resets the device.
      depth = Engine->Fullscreen ? Engine->Bpp : WindowDepth;
      width = Engine->Width;
      height = Engine->Height;
    }
    const bool window = depth == WindowDepth;
    const bool same = width == Engine->Width && height == Engine->Height &&
                      ((Engine->Fullscreen && !window && depth == Engine->Bpp) || (!Engine->Fullscreen && window));
    if (!levelChanged && same) return;

    // The music update restarts the music in the next frame.
    if (MusicEngine) {
      MusicEngine->StopOgg(1);
      for (int i = 1; i <= MachineSoundLast + 8; ++i) MusicEngine->StopSound(i);
    }
    Engine->WindowX = CentredStart(DesktopWidth, width);
    Engine->WindowY = CentredStart(DesktopHeight, height);
    if (window)
      Engine->ChangeMode(width, height, DesktopDepth, false);
    else
      Engine->ChangeMode(width, height, depth, true);
  }

  // The scale factors follow the engine's actual size, also when the device refused.
  ScaleX = static_cast<float>(Engine->Width) / static_cast<float>(std::max<uint16_t>(ScreenSettings.DesignWidth, 1));
  ScaleY = static_cast<float>(Engine->Height) / static_cast<float>(std::max<uint16_t>(ScreenSettings.DesignHeight, 1));
  FontScaleX = static_cast<float>(FontSizePercent) * ScaleX / 100.0f;
  FontScaleY = static_cast<float>(FontSizePercent) * ScaleY / 100.0f;
  MonitorAspect = CheckSystem->SetProjectionAspect() ? 1 : 0;
}
