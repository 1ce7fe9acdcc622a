/*
 * Answers questions about the host: desktop mode, language, sound output and a small in-memory
 * registry. The desktop and sound queries look at an optional override first and ask SDL or OpenAL
 * when none is set; clearing the override brings the real query back. Registry names are folded to
 * upper case both when stored and when looked up, so the two sides must keep the same folding.
 * Language detection goes from an environment variable to a language code to a table of names.
 */
#include "platform/system_info.h"

#include <AL/alc.h>
#include <SDL.h>

#include <cstdlib>
#include <map>

#include "platform/window.h"

namespace plat {
namespace {

std::optional<DesktopInfo>& DesktopOverride() {
  static std::optional<DesktopInfo> o;
  return o;
}

std::optional<bool>& SoundOverride() {
  static std::optional<bool> o;
  return o;
}

std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

// key (upper case) -> value name (upper case) -> data
using Registry = std::map<std::string, std::map<std::string, std::string>>;

Registry DefaultRegistry() {
  Registry r;
  r[Upper("\\Software\\Microsoft\\DirectX")][Upper("version")] = "4.09.00.0904";
  return r;
}

Registry& Reg() {
  static Registry r = DefaultRegistry();
  return r;
}

}  // namespace

DesktopInfo GetDesktopInfo() {
  if (DesktopOverride()) return *DesktopOverride();
  DesktopInfo info{640, 480, 32, 0};
  if (!EnsureVideo()) return info;
  SDL_DisplayMode dm;
  if (SDL_GetDesktopDisplayMode(0, &dm) != 0 || dm.w <= 0 || dm.h <= 0) return info;
  info.Width = dm.w;
  info.Height = dm.h;
  info.RefreshRate = dm.refresh_rate;
  int bpp = static_cast<int>(SDL_BITSPERPIXEL(dm.format));
  // A 15-bit format becomes 16 and a 24-bit one 32; an unknown format, which has 0 bits, also ends
  // as 32.
  info.BitsPerPixel = bpp <= 16 && bpp > 0 ? 16 : 32;
  return info;
}

int DesktopWidth() { return GetDesktopInfo().Width; }
int DesktopHeight() { return GetDesktopInfo().Height; }
int DesktopBitsPerPixel() { return GetDesktopInfo().BitsPerPixel; }

void SetDesktopInfoForTests(std::optional<DesktopInfo> info) { DesktopOverride() = info; }

std::string EnglishLanguageNameOf(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    // "de_DE.UTF-8" stops at the underscore and leaves "de"; "C" becomes "c", which the table
    // lacks, so it falls to English.
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    code += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  static const std::map<std::string, std::string> names = {
      {"en", "English"},   {"de", "German"},    {"fr", "French"},     {"es", "Spanish"},
      {"it", "Italian"},   {"nl", "Dutch"},     {"pt", "Portuguese"}, {"da", "Danish"},
      {"sv", "Swedish"},   {"nb", "Norwegian"}, {"no", "Norwegian"},  {"nn", "Norwegian"},
      {"fi", "Finnish"},   {"pl", "Polish"},    {"cs", "Czech"},      {"sk", "Slovak"},
      {"hu", "Hungarian"}, {"ru", "Russian"},   {"tr", "Turkish"},    {"el", "Greek"},
      {"ja", "Japanese"},  {"zh", "Chinese"},   {"ko", "Korean"},     {"ar", "Arabic"},
      {"he", "Hebrew"},    {"ro", "Romanian"},  {"hr", "Croatian"},   {"sl", "Slovenian"},
      {"bg", "Bulgarian"}, {"uk", "Ukrainian"}, {"lb", "Luxembourgish"}};
  auto it = names.find(code);
  return it == names.end() ? "English" : it->second;
}

std::string LocaleEnglishLanguageName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset, but the first filled one decides: LC_ALL=C gives English
    // even when LANG names German.
    if (v && *v) return EnglishLanguageNameOf(v);
  }
  return "English";
}

bool SoundDevicePresent() {
  if (SoundOverride()) return *SoundOverride();
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) return false;
  // The device was opened just to probe it, so it is released at once.
  alcCloseDevice(dev);
  return true;
}

void SetSoundDevicePresentForTests(std::optional<bool> present) { SoundOverride() = present; }

bool RegistryKeyExists(const std::string& key) { return Reg().count(Upper(key)) != 0; }

bool RegistryReadString(const std::string& key, const std::string& value, std::string& out) {
  auto k = Reg().find(Upper(key));
  if (k == Reg().end()) return false;
  auto v = k->second.find(Upper(value));
  if (v == k->second.end()) return false;
  // Written only on success; both early returns leave out as it was.
  out = v->second;
  return true;
}

void SetRegistryValueForTests(const std::string& key, const std::string& value,
                              std::optional<std::string> data) {
  if (!data) {
    // Dropping the key takes its other values with it; value is not looked at here.
    Reg().erase(Upper(key));
    return;
  }
  Reg()[Upper(key)][Upper(value)] = *data;
}

void ResetRegistryForTests() { Reg() = DefaultRegistry(); }

}  // namespace plat
