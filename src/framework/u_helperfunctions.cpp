/*
 * Builds transforms, turns a mouse position into a world-space ray and tests rays against
 * triangles and boxes. For picking, ScreenToPickRay takes the buffer size from the engine and the
 * matrices from the camera, and ComputePickRay does the arithmetic. RayHitsBox then tries a box's
 * corners, which TransformCorners can move into the ray's space first.
 */
#include "framework/u_helperfunctions.h"

#include <cstddef>

#include "framework/kx_engine.h"
#include "framework/u_camera.h"
#include "platform/d3d.h"

// Two triangles per face, ordered so that (V1 - V0) x (V2 - V0) points out of the box, as the
// one-sided test needs. For {4, 7, 5} that is (0, 0, +) x (+, 0, 0) = (0, +, 0), upwards.
const uint8_t RayHitsBoxTriangles[12][3] = {
    {4, 7, 5}, {7, 6, 5}, {4, 5, 0}, {5, 1, 0}, {6, 7, 2}, {7, 3, 2},
    {5, 6, 1}, {6, 2, 1}, {7, 4, 3}, {4, 0, 3}, {0, 1, 3}, {1, 2, 3},
};

void BuildWorldMatrix(D3DXMATRIX& M, float X, float Y, float Z, float AngleX, float AngleY, float AngleZ) {
  D3DXMATRIX r, step;
  // With row vectors the leftmost factor acts first, so the turns are made about the object's own
  // origin before it is moved.
  D3DXMatrixIdentity(&r);
  MultiplyMatrices(r, *D3DXMatrixRotationX(&step, AngleX), r);
  MultiplyMatrices(r, *D3DXMatrixRotationY(&step, AngleY), r);
  MultiplyMatrices(r, *D3DXMatrixRotationZ(&step, AngleZ), r);
  MultiplyMatrices(r, *D3DXMatrixTranslation(&step, X, Y, Z), r);
  M = r;
}

void BuildScaleRotateTranslate(const D3DXVECTOR3& Position, const D3DXQUATERNION& Rotation,
                               const D3DXVECTOR3& Scale, D3DXMATRIX& M) {
  D3DXMATRIX s, r, t;
  D3DXMatrixScaling(&s, Scale.x, Scale.y, Scale.z);
  D3DXMatrixRotationQuaternion(&r, &Rotation);
  D3DXMatrixTranslation(&t, Position.x, Position.y, Position.z);
  MultiplyMatrices(s, r, M);
  MultiplyMatrices(M, t, M);
}

void MultiplyMatrices(const D3DXMATRIX& A, const D3DXMATRIX& B, D3DXMATRIX& P) {
  // The copies keep both factors intact while P is written; the two builders above pass the same
  // matrix as factor and product.
  const D3DXMATRIX a = A, b = B;
  D3DXMatrixMultiply(&P, &a, &b);
}

void TransformCorners(const TBoxCorners& Corners, const D3DXMATRIX& M, TBoxCorners& Result) {
  for (std::size_t i = 0; i < Corners.size(); ++i) {
    const D3DXVECTOR3 c = Corners[i];
    D3DXVec3TransformCoord(&Result[i], &c, &M);
  }
}

void ComputePickRay(int32_t X, int32_t Y, uint32_t W, uint32_t H, const D3DXMATRIX& Projection,
                    const D3DXMATRIX& View, TPickRay& Ray) {
  const float w = static_cast<float>(W), h = static_cast<float>(H);
  // The pixel is mapped to -1 .. 1, with y negated because rows count downwards, and divided by
  // the projection's scale to give a view-space point at depth 1. In an 800 x 600 buffer (400,
  // 300) gives (0, 0, 1), straight ahead.
  const D3DXVECTOR3 v((2.0f * static_cast<float>(X) / w - 1.0f) / Projection._11,
                      -(2.0f * static_cast<float>(Y) / h - 1.0f) / Projection._22, 1.0f);
  D3DXMATRIX n;
  if (!D3DXMatrixInverse(&n, nullptr, &View)) return;  // a degenerate view has no ray; keep the old one
  Ray.Direction = D3DXVECTOR3(v.x * n._11 + v.y * n._21 + v.z * n._31, v.x * n._12 + v.y * n._22 + v.z * n._32,
                              v.x * n._13 + v.y * n._23 + v.z * n._33);
  // The translation row of the inverted view is the eye point.
  Ray.Origin = D3DXVECTOR3(n._41, n._42, n._43);
}

void ScreenToPickRay(plat::HWND Wnd, const plat::POINT& Point, TPickRay& Ray) {
  (void)Wnd;
  if (!Engine || !Engine->Active || !Camera) return;
  const uint32_t w = Engine->BackBufferDesc.Width, h = Engine->BackBufferDesc.Height;
  if (w == 0 || h == 0) return;
  ComputePickRay(Point.x, Point.y, w, h, Camera->Projection, Camera->View, Ray);
}

bool RayHitsTriangle(const D3DXVECTOR3& Origin, const D3DXVECTOR3& Direction, const D3DXVECTOR3& V0,
                     const D3DXVECTOR3& V1, const D3DXVECTOR3& V2, float& T, float& U, float& V) {
  const D3DXVECTOR3 e1 = V1 - V0, e2 = V2 - V0;
  D3DXVECTOR3 pv;
  D3DXVec3Cross(&pv, &Direction, &e2);
  const float det = D3DXVec3Dot(&e1, &pv);
  if (det < 0.0001f) return false;
  const D3DXVECTOR3 tv = Origin - V0;
  U = D3DXVec3Dot(&tv, &pv);
  // U and V are still scaled by det here, so they are compared with det, and the division waits
  // until a hit is certain.
  if (U < 0.0f || U > det) return false;
  D3DXVECTOR3 qv;
  D3DXVec3Cross(&qv, &tv, &e1);
  V = D3DXVec3Dot(&Direction, &qv);
  if (V < 0.0f || U + V > det) return false;
  T = D3DXVec3Dot(&e2, &qv);
  const float inv = 1.0f / det;
  T *= inv;
  U *= inv;
  V *= inv;
  return true;
}

bool RayHitsBox(const TPickRay& Ray, const TBoxCorners& Corners) {
  float t, u, v;
  for (const auto& tri : RayHitsBoxTriangles)
    if (RayHitsTriangle(Ray.Origin, Ray.Direction, Corners[tri[0]], Corners[tri[1]], Corners[tri[2]], t, u, v))
      return true;
  return false;
}

D3DCOLORVALUE ColorValue(float R, float G, float B, float A) { return D3DCOLORVALUE{R, G, B, A}; }

void SetMaterialColor(uint8_t R, uint8_t G, uint8_t B, int32_t A) {
  if (!Engine) return;
  // Only the low byte of A counts: 256 gives alpha 0 and -1 gives 1.0.
  const D3DCOLORVALUE c{R / 255.0f, G / 255.0f, B / 255.0f, static_cast<uint8_t>(A & 0xFF) / 255.0f};
  Engine->Material.Diffuse = c;
  Engine->Material.Ambient = c;
  if (Engine->Device) Engine->Device->SetMaterial(&Engine->Material);
}
