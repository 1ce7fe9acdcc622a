#include "game/u_MainGame.h"

void TMainGame::ReleaseResources() {}

// Filled in with the play, likelihood and simulation frames.
void TMainGame::FramePlay() {}
void TMainGame::FrameLikelihood() {}
void TMainGame::FrameSimulation() {}
