// Drawing pieces of the machine textures: the reel and disc symbols as upright tiles,
// placing a tile turned and scaled into a picture, button and lamp faces in their lit
// and unlit states, seven-segment digits, coins and fitted text.
#pragma once
#include <string>

#include "datagen/paint/canvas.h"

namespace dg::art {

// A rectangle of picture pixels (x right, y down).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  float Cx() const { return x + w / 2; }
  float Cy() const { return y + h / 2; }
  Rect Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// The picture of a symbol code, upright on a transparent px x px tile: fruits, bell,
// seven, bar and grapes for 1 to 9, the joker 91 and the specials 92 to 99; with amounts
// set every code from 1 to 90 shows its value as money (code x 10 cents, "0.40"); other
// codes show as a number. Code 0 is blank.
Canvas SymbolTile(int code, bool amounts, int px);
// The same on a w x h tile: amounts fill it, pictures sit square in its middle.
Canvas SymbolTileRect(int code, bool amounts, int w, int h);

// Composites tile into dst through m (tile pixels to dst pixels), 2 x 2 samples per pixel,
// only inside clip.
void DrawTile(Canvas& dst, const Canvas& tile, const Affine& m, const Rect& clip, float opacity = 1);
// The tile centred at (cx, cy), size pixels across, turned by degrees (counter-clockwise as
// seen), inside clip.
void PlaceTile(Canvas& dst, const Canvas& tile, float cx, float cy, float size, float degrees, const Rect& clip);

// Text fitted into the rectangle (as large as fits, centred), optionally turned by 90 degrees.
void FitText(Canvas& c, const std::string& utf8, const Rect& r, const Paint& paint,
             const std::string& font = kFontSansBold, TextRotation rot = TextRotation::None, float maxSize = 1e9f);

// A push button face filling r: dark rim, domed top in base colour, dull when unlit and
// glowing when lit, with its label.
void PaintButton(Canvas& c, const Rect& r, Color base, bool lit, const std::string& label);
// A lamp face filling r (round or rectangular): a dark glass when unlit, a bright glow
// when lit, with its label.
void PaintLamp(Canvas& c, const Rect& r, Color base, bool lit, const std::string& label, bool round);
// A seven-segment digit (0..9) filling r; lit segments in on, the others faint.
void PaintDigit(Canvas& c, const Rect& r, int digit, Color on, Color off, Color background);
// A coin of radius r at (cx, cy) with its value printed.
void PaintCoin(Canvas& c, float cx, float cy, float r, const std::string& label, Color metal);

// The money text of a cent amount as the machines print it: "0.40", "12.00".
std::string MoneyText(int cents);

}  // namespace dg::art
