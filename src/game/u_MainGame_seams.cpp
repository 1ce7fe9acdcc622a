// Game routines the play routines call, filled in by their units.
#include "game/u_MainGame.h"

void TMainGame::UpdateReelMachine() {}                          // seam
void TMainGame::UpdateSpecialGameMachine() {}                   // seam
uint8_t TMainGame::EvaluateSpin(bool Book) { return 0; }        // seam
void TMainGame::LoadForcedResultFile() {}                       // seam
void TMainGame::HiscoreFile(bool Read, std::string& Text) {}    // seam
void TMainGame::UpdateSpecialGameLamps(bool UseTarget) {}       // seam
