/*
 * Draws the mouse cursor through the engine's sprite batch and parses the text lines that
 * configure it. The two parts are not linked here: the caller passes the offsets and colour that
 * ReadCursorSettings delivered on to Draw.
 */
#include "shell/u_Cursor.h"

#include <algorithm>

#include "framework/kx_engine.h"
#include "framework/u_surface.h"
#include "shell/u_Variables.h"

void TCursor::Draw(int8_t DX, int8_t DY, float Scale, D3DCOLOR Colour) {
  if (!Engine || !Engine->SpriteEngine) return;
  // The clamp keeps the 16-bit casts below from wrapping: mouse x 2 with an offset of -5 becomes
  // 0, not 65533.
  const int32_t x = std::clamp<int32_t>(Mouse.X + DX, 0, 65535);
  const int32_t y = std::clamp<int32_t>(Mouse.Y + DY, 0, 65535);
  TKXSpriteEngine& sprites = *Engine->SpriteEngine;
  if (Scale == 1.0f)
    sprites.Draw(static_cast<uint16_t>(x), static_cast<uint16_t>(y), CursorTexture, Colour);
  else
    sprites.DrawScaled(static_cast<uint16_t>(x), static_cast<uint16_t>(y), Scale, Scale, CursorTexture, true, Colour);
}

bool ReadCursorSettings(const plat::StringList& Lines, int8_t& HotSpotX, int8_t& HotSpotY, D3DCOLOR& Colour,
                        int& BadLine, std::string& Reason) {
  if (Lines.Count() < 3) {
    BadLine = Lines.Count() + 1;
    Reason = "the line is missing (the file has " + std::to_string(Lines.Count()) + " lines)";
    return false;
  }
  // Parsed into locals first; the caller's values change only after all three lines have passed.
  int8_t hx = 0, hy = 0;
  int64_t colour = 0;
  if (!plat::TryStrToIntT<int8_t>(Lines[0], hx)) {
    BadLine = 1, Reason = "\"" + Lines[0] + "\" is not an integer in -128..127";
    return false;
  }
  if (!plat::TryStrToIntT<int8_t>(Lines[1], hy)) {
    BadLine = 2, Reason = "\"" + Lines[1] + "\" is not an integer in -128..127";
    return false;
  }
  // "$CCFFFF00" is read as a 64-bit number, so a colour with the top bit set stays positive.
  if (!plat::TryStrToInt64(Lines[2], colour) || colour < 0 || colour > 0xFFFFFFFFll) {
    BadLine = 3, Reason = "\"" + Lines[2] + "\" is not a colour in 0..4294967295";
    return false;
  }
  HotSpotX = hx;
  HotSpotY = hy;
  Colour = static_cast<D3DCOLOR>(colour);
  return true;
}
