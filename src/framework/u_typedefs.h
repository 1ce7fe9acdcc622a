// Vertex records shared by the framework's drawing code.
#pragma once
#include "platform/d3d_types.h"

// A transformed, lit screen-space vertex: format XYZRHW | DIFFUSE | TEX1 ($144), 28 bytes.
struct TScreenVertex {
  float X, Y, Z, Rhw;
  D3DCOLOR Color;
  float Tu, Tv;
};
static_assert(sizeof(TScreenVertex) == 28);

constexpr uint32_t SCREEN_VERTEX_FVF = 0x144;

TScreenVertex MakeScreenVertex(float X, float Y, float Z, float Rhw, D3DCOLOR Color, float Tu, float Tv);
