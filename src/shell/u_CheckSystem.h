// System checks: locale language, the data-file list, the graphics-runtime version,
// the sound device, the display-mode list, anti-aliasing levels and texture limits.
#pragma once
#include <cstdint>
#include <string>

class TCheckSystem {
 public:
  void GetDefaultLanguage(bool Normalize, std::string& Text);
  bool CheckFileList(const std::string& FileName);
  void CheckDirectXVersion();
  bool HasSoundDevice();
  void BuildResolutionList(int32_t MinWidth, int32_t MinHeight, int32_t MaxWidth, int32_t MaxHeight,
                           int32_t MinBpp, int32_t MaxBpp, int32_t Unused, bool FourThreeOnly);
  void ProbeMultisample();
  void FallbackMultisample();
  void ReadTextureLimits();
  bool SetProjectionAspect();
};

// "1" when the English language name, trimmed and upper-cased, is GERMAN, else "0".
std::string LanguageDigitOf(const std::string& EnglishName);

// The ten-character display-mode code: two digits of colour depth (99 = window), four of
// width and four of height, zero-padded.
std::string DisplayModeCode(int32_t Depth, int32_t Width, int32_t Height);

inline TCheckSystem* CheckSystem = nullptr;
inline uint8_t SoundDevicePresent = 0;
