// Menu, cursor and transition routines the game frames call, filled in by their units.
#include "shell/u_Cursor.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"

void TMenu::LayoutLinesX(const std::string& Code) {}      // seam
void TMenu::LayoutLinesY(const std::string& Code) {}      // seam
void TMenu::SetLineBehaviour(const std::string& Code) {}  // seam
void TMenu::DrawLines() {}                                // seam
void TMenu::DrawHintLines() {}                            // seam
void TMenu::UpdateLineHover() {}                          // seam
void TMenu::HandleLineClick() {}                          // seam
void TMenu::DrawFps() {}                                  // seam
void TCursor::Draw(int8_t DX, int8_t DY, float Scale, D3DCOLOR Colour) {}  // seam
void TEffects::StartTransition(const std::string& Name, uint8_t Effect, uint32_t Duration, uint8_t Tag,
                               bool Force) {}                              // seam
void TEffects::DrawTransition(int32_t P1, int32_t P2, int32_t P3) {}       // seam
