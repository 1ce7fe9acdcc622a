#include "game/u_MainGame.h"

// Filled in with the machine state and hiscore files.
void TMainGame::MachineStateFile(bool Read) {}

void TMainGame::ReleaseResources() {}

// Filled in with the play, likelihood and simulation frames.
void TMainGame::FramePlay() {}
void TMainGame::FrameLikelihood() {}
void TMainGame::FrameSimulation() {}
