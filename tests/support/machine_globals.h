// Frees what a machine load leaves in the shared state: every model slot and the Extra
// meshes, then clears the machine textures and records, so the next test starts empty.
#pragma once
#include "framework/u_kxmodel.h"
#include "shell/u_Variables.h"

namespace kktest {

inline void ReleaseMachineGlobals() {
  for (TKXModel** slot : ModelSlots(MachineModels)) {
    delete *slot;
    *slot = nullptr;
  }
  for (TKXModel*& m : Extra.Meshes) {
    delete m;
    m = nullptr;
  }
  MachineTextures = TMachineTextures{};
  Extra = TExtra{};
  Machine = TMachineState{};
}

}  // namespace kktest
