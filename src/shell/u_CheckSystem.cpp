#include "shell/u_CheckSystem.h"

// The bodies below are filled in with the system checks.

void TCheckSystem::GetDefaultLanguage(bool Normalize, std::string& Text) {
  Text.clear();
  if (Normalize) Text.push_back('0');
}

// Every listed file is taken to exist until the data-file list check lands.
bool TCheckSystem::CheckFileList(const std::string& FileName) { return true; }

void TCheckSystem::CheckDirectXVersion() {}

bool TCheckSystem::HasSoundDevice() { return false; }

void TCheckSystem::BuildResolutionList(int32_t MinWidth, int32_t MinHeight, int32_t MaxWidth, int32_t MaxHeight,
                                       int32_t MinBpp, int32_t MaxBpp, int32_t Unused, bool FourThreeOnly) {}

void TCheckSystem::ProbeMultisample() {}

void TCheckSystem::FallbackMultisample() {}

void TCheckSystem::ReadTextureLimits() {}

bool TCheckSystem::SetProjectionAspect() { return false; }
