// Empty stand-ins for routines of other units that are not built yet.
#include "game/u_MainGame.h"

uint8_t TMainGame::EvaluateSpin(bool) { return 0; }  // seam
bool TMainGame::LadderStepExceedsMaximum(bool) { return false; }  // seam
bool TMainGame::StopRequested() { return false; }  // seam
void TMainGame::ToggleAutoStop() {}  // seam
void TMainGame::ToggleAutoRisk() {}  // seam
void TMainGame::RequestPayout(bool) {}  // seam
void TMainGame::ResetRoundState() {}  // seam
void TMainGame::InsertCoinFixed() {}  // seam
