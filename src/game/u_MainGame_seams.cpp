// Game routines the menu screens and their clicked lines call, filled in by their units.
#include "game/u_MainGame.h"

void TMainGame::LoadForcedResultFile() {}                     // seam
void TMainGame::ClearCompletedLampGroups() {}                 // seam
void TMainGame::UpdateSpecialGameLamps(bool UseTarget) {}     // seam
void TMainGame::ApplyCameraSettings() {}                      // seam
void TMainGame::UpdateStatusPanel() {}                        // seam
void TMainGame::ShowHelpPanel() {}                            // seam
uint8_t TMainGame::EvaluateSpin(bool Book) { return 0; }      // seam
void TMainGame::HiscoreFile(bool Read, std::string& Text) {}  // seam
void TMainGame::StartSession() {}                             // seam
