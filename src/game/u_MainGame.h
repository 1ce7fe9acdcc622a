// The slot machine: one class, TMainGame, spread over u_MainGame_<concern>.cpp files.
#pragma once

class TMainGame {
 public:
  // Machine state file: Read True reads the selected machine's state, False writes it.
  void MachineStateFile(bool Read);
  // Called once at shutdown before the models are freed; does nothing.
  void ReleaseResources();
  // The frames of the play, likelihood and simulation phases.
  void FramePlay();
  void FrameLikelihood();
  void FrameSimulation();
};

inline TMainGame* MainGame = nullptr;
