// D3DX 8.1 maths types: single precision, row vectors, left-handed.
// The functions on them are added beside the types as the framework needs them.
#pragma once
#include "platform/d3d_types.h"

struct D3DXVECTOR2 {
  float x, y;
};

struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
  D3DXVECTOR3(float X, float Y, float Z) : D3DVECTOR{X, Y, Z} {}
};

struct D3DXVECTOR4 {
  float x, y, z, w;
};

struct D3DXQUATERNION {
  float x, y, z, w;
};

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() : D3DMATRIX{} {}
};
