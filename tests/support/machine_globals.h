// Frees what a machine load leaves in the shared state: every model slot and the Extra
// meshes, then clears the machine textures and records, so the next test starts empty.
// And clears the play state a rule test drives, so each test plays from a fresh machine.
#pragma once
#include "framework/u_kxmodel.h"
#include "game/u_MainGame.h"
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

// The machine record and its extras, reel bounce, nudges, machine sounds, the mouse and
// key latches, sound and music off, no competition, and empty text lines.
inline void ClearPlayState() {
  Machine = TMachineState{};
  Extra = TExtra{};
  for (auto& b : ReelBounce) b = TReelBounce{};
  Nudge = TNudgeState{};
  MachineSounds = TMachineSounds{};
  Mouse = TMouseState{};
  MouseWasDown = EnterWasDown = FKeyWasDown = 0;
  SoundsOn = 0;
  MusicEngine = nullptr;
  CompetitionMode = CompetitionRunning = 0;
  for (auto& l : Lines) l.Text.clear();
}

}  // namespace kktest
