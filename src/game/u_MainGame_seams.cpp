// Empty stand-ins for routines of other units that are not built yet.
#include "game/u_MainGame.h"

bool TMainGame::LadderStepExceedsMaximum(bool) { return false; }  // seam
void TMainGame::UpdateReelMachine() {}  // seam
