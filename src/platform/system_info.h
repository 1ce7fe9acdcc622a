// Stands in for the screen object and GetDeviceCaps (desktop size and depth),
// waveOutGetNumDevs (a sound device exists), GetLocaleInfo (the user's language by its
// English name) and the registry (one fixed answer for the graphics-runtime version
// check). Every answer can be overridden for tests.
#pragma once
#include <optional>
#include <string>

namespace plat {

struct DesktopInfo {
  int Width;
  int Height;
  int BitsPerPixel;  // 16 or 32 (a 24-bit desktop counts as 32)
  int RefreshRate;   // Hz, 0 when unknown
};

// SDL display 0; 640 x 480 x 32 when no display can be opened.
DesktopInfo GetDesktopInfo();
int DesktopWidth();
int DesktopHeight();
int DesktopBitsPerPixel();
void SetDesktopInfoForTests(std::optional<DesktopInfo> info);

// English name of the language of the user's locale (LC_ALL, LC_MESSAGES, LANG in this
// order; "English" for C/POSIX or an unknown code), e.g. "German" for de_DE.UTF-8.
std::string LocaleEnglishLanguageName();
// The name for a locale string such as "de_AT.UTF-8".
std::string EnglishLanguageNameOf(const std::string& locale);

// True when an audio output device can be opened (OpenAL's default device).
bool SoundDevicePresent();
void SetSoundDevicePresentForTests(std::optional<bool> present);

// Registry, read only, HKEY_LOCAL_MACHINE. It holds one key, "\Software\Microsoft\DirectX",
// with the string value "version" = "4.09.00.0904". Key names ignore case.
bool RegistryKeyExists(const std::string& key);
// False when the key or the value is missing.
bool RegistryReadString(const std::string& key, const std::string& value, std::string& out);
// Tests: replace the key's value (nullopt removes the whole key) / restore the default.
void SetRegistryValueForTests(const std::string& key, const std::string& value,
                              std::optional<std::string> data);
void ResetRegistryForTests();

}  // namespace plat
