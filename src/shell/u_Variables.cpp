#include "shell/u_Variables.h"

TVariables::TVariables() = default;

std::array<TKXModel**, 24> ModelSlots(TMachineModels& m) {
  return {&m.Automat,  &m.Room,     &m.Cashout,  &m.Glas,       &m.EndNudge,   &m.Taster,
          &m.Risiko,   &m.Scheibe,  &m.Hebel,    &m.Einwurf,    &m.Ruckwand,   &m.Walze,
          &m.Jackpot,  &m.ZRisiko,  &m.PlayCoin, &m.Coin,       &m.SpWalze,    &m.ElDM,
          &m.ELPF,     &m.MunzaEin, &m.NoMoreSSP, &m.SmallParts[0], &m.SmallParts[1], &m.SmallParts[2]};
}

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
  // Extra: its texture is the one managed member; its meshes are not freed here.
  Extra.Texture.Texture = nullptr;
  Hints = THint{};
}

namespace {

// Runs the finalization when the program ends: after main returns and after exit().
// Defined after the variables it touches, so it is destroyed before them.
struct Finalization {
  ~Finalization() { FinalizeVariables(); }
} finalization;

}  // namespace
