// Empty stand-ins for routines of other units that are not built yet.
#include "game/u_MainGame.h"

bool TMainGame::StopRequested() { return false; }  // seam
void TMainGame::ToggleAutoStop() {}  // seam
void TMainGame::ToggleAutoRisk() {}  // seam
void TMainGame::RequestPayout(bool) {}  // seam
void TMainGame::ResetRoundState() {}  // seam
void TMainGame::CheckPayoutKey() {}  // seam
void TMainGame::SelectBet(bool) {}  // seam
void TMainGame::InsertCoinByBet() {}  // seam
void TMainGame::ScatterTrayCoins(bool) {}  // seam
void TMainGame::UpdateStatusPanel() {}  // seam
void TMainGame::ShowHelpPanel() {}  // seam
