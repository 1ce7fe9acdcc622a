// The texture painter of the machine cabinets: every picture a machine's texture folder
// holds (at full size; the ".LOW" copies are these halved) and the shared fallbacks in
// TEXTURES. Each is painted from the cabinet layout, so atlas cells, windows and meshes
// agree with the machine's definition file.
#pragma once
#include "datagen/model/cabinet_layout.h"
#include "datagen/paint/canvas.h"

namespace dg {

// SCHEIBEN: reel strip bands sharp and blurred, disc quadrants, or cylinder layouts A / B.
Canvas PaintReelStrips(const cab::Layout& L);
// GLAS: the glass front art with its windows, the risk-info strips, the body swatches, the
// coin-slot lamp cells and the money tray's picture.
Canvas PaintGlass(const cab::Layout& L);
// LICHTER: buttons, lamps, digits, coins, rollers and drum of the machine's family.
Canvas PaintLights(const cab::Layout& L);
// RLICHTER: ladder lamps (and gold lamps and the Extra lamp on money cabinets); with no
// layout the shared fallback with unlabelled lamps.
Canvas PaintRiskLights(const cab::Layout* L);
// RLichtRn: the risk-row lamps of a money cabinet.
Canvas PaintRiskRowLights(const cab::Layout& L);
// BACK: the back wall behind the reels (kept opaque: it doubles as a darkening overlay).
Canvas PaintBackWall(const cab::Layout* L);
// ROOM: the room of a reel cabinet (walls above, floor below); the shared one without layout.
Canvas PaintRoom(const cab::Layout* L);
// SPHERE (variant 0) and SPHERE2 (variant 1): reflection maps, mid-grey neutral.
Canvas PaintSphereMap(int variant, uint32_t seed);
// Extra0: the pictures of the machine's Extra parts (kinds 1 to 3).
Canvas PaintExtraTexture(const cab::Layout& L);

}  // namespace dg
