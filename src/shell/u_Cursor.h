// The game's own mouse cursor, drawn in the menu and game frames.
#pragma once
#include <cstdint>

#include "platform/d3d_types.h"

class TCursor {
 public:
  // Filled in with the menu frame and its cursor.
  void Draw(int8_t DX, int8_t DY, float Scale, D3DCOLOR Colour);
};

inline TCursor* Cursor = nullptr;
