// Empty stand-ins for routines of other units that are not built yet.
#include "game/u_MainGame.h"

uint8_t TMainGame::EvaluateSpin(bool) { return 0; }  // seam
bool TMainGame::LadderStepExceedsMaximum(bool) { return false; }  // seam
void TMainGame::UpdateReelMachine() {}  // seam
