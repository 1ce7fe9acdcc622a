// The game's own mouse cursor: the picture GRAPHICS\CURSOR.ZQP drawn at the mouse plus the
// hot-spot offsets of CURSOR.TXT, in the menu and game frames.
#pragma once
#include <cstdint>
#include <string>

#include "platform/d3d_types.h"
#include "platform/text.h"

class TCursor {
 public:
  TCursor() = default;
  // Draws CursorTexture at the mouse position plus (DX, DY), each at least 0; unscaled
  // when Scale is exactly 1, else scaled by Scale. The sprite batch is open.
  void Draw(int8_t DX, int8_t DY, float Scale, D3DCOLOR Colour);
};

inline TCursor* Cursor = nullptr;

// CURSOR.TXT: line 0 the hot spot's x offset, line 1 its y offset (each -128..127), line 2
// the cursor colour as a 32-bit ARGB number (decimal, or hexadecimal after "$"). False,
// with the 1-based line and the reason, for a file that is no valid cursor file.
bool ReadCursorSettings(const plat::StringList& Lines, int8_t& HotSpotX, int8_t& HotSpotY, D3DCOLOR& Colour,
                        int& BadLine, std::string& Reason);
