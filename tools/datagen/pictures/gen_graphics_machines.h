// The machine pictures of GRAPHICS: each machine's own picture (shown full screen when
// play starts; on the money cabinets also the wall behind the machine), the fallback
// picture 000WAL and the neutral picture of the reel machines.
#pragma once
#include "datagen/model/cabinet_layout.h"
#include "datagen/paint/canvas.h"

namespace dg {

// GRAPHICS\<m>.ZQG: a poster of a reel machine, a wallpaper with the title for a money machine.
Canvas PaintMachinePicture(const cab::Layout& L);
// GRAPHICS\000WAL.ZQG: the plain wallpaper that stands in for a missing machine picture.
Canvas PaintFallbackWallpaper();
// GRAPHICS\NEUTRAL.ZQG: the neutral picture of reel machines that ask for it.
Canvas PaintNeutralPicture();

}  // namespace dg
