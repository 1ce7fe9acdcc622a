// libFuzzer target: the machine state and hiscore readers on arbitrary (deciphered) text,
// for a reel and a disc machine. Every input must read to values inside their fields,
// never a crash or a read outside a list or array.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/u_MainGame_statefiles.h"
#include "platform/text.h"
#include "shell/u_Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::StringList lines;
  lines.LoadFromBytes(std::vector<uint8_t>(data, data + size));
  for (uint8_t reel : {0, 1}) {
    Machine.IsReelMachine = reel;
    Machine.JackpotStart = size % 3 == 0 ? 0 : 500;
    for (int k = 1; k <= 8; ++k) Machine.BetLevels[k] = (size >> k) & 1;
    CameraSettings.MinDistance = 150;
    CameraSettings.MaxDistance = size % 2 ? 100.0f : 400.0f;  // also limits the wrong way round
    Extra.CounterCount = static_cast<uint8_t>(size % 7);
    ReadMachineStateLines(&lines);
    if (Extra.Counters.size() != Extra.CounterCount) std::abort();
    for (uint8_t v : Machine.LampState)
      if (v > 1) std::abort();
    for (uint8_t v : Machine.SpecialLamps)
      if (v > 1) std::abort();
    if (Machine.SpecialPhase > 1 || Machine.PrevBetLevel != Machine.BetLevel) std::abort();
    if (CameraSettings.StoredDistance < 150000 && CameraSettings.MaxDistance > CameraSettings.MinDistance) std::abort();
    std::string text;
    ReadHiscoreLines(&lines, text);
    (void)HiscoreResultText(text);
  }
  return 0;
}
