// A demo machine source (data/machines/<name>.machine), some keys replaced, emitted by the
// generator and read into the machine record by the game's reader; with the flags the
// asset loader would set from the meshes the generator ships for it.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kktest {

using SourceKeys = std::vector<std::pair<std::string, std::string>>;

struct DemoMachine {
  bool digitDisplay = false;  // the digit-display mesh (ElDM)
  bool jackpotMesh = false;   // the jackpot lamp mesh (JACKPOT)
};

// False when the emitted file does not read (MachineFileError says why).
bool ReadDemoMachine(const std::string& name, const SourceKeys& keys, DemoMachine& flags);

}  // namespace kktest
