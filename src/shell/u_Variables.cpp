#include "shell/u_Variables.h"

TVariables::TVariables() = default;

void FinalizeVariables() {
  // Pictures, last declared first.
  TKXTexture* const pictures[] = {
      &MachineTextures.Sphere2, &MachineTextures.Sphere, &MachineTextures.Back,
      &MachineTextures.Room,    &MachineTextures.RLichter, &MachineTextures.Lichter,
      &MachineTextures.Glas,    &MachineTextures.Scheiben, &FontTexture,
      &IncomingPicture,         &ShownPicture,           &CursorTexture,
  };
  for (TKXTexture* p : pictures) p->Texture = nullptr;
  ChosenModeCode.clear();
  ChosenModeCode.shrink_to_fit();
  PictureName.clear();
  PictureName.shrink_to_fit();
  WindowCaption.clear();
  WindowCaption.shrink_to_fit();
  for (TLine& l : Lines) l = TLine{};
  // Seam: Extra's texture (its one managed member; its meshes are not freed here) is
  // released here once the machine record lands.
  Hints = THint{};
}

namespace {

// Runs the finalization when the program ends: after main returns and after exit().
// Defined after the variables it touches, so it is destroyed before them.
struct Finalization {
  ~Finalization() { FinalizeVariables(); }
} finalization;

}  // namespace
