// Small geometry routines of the framework: world matrices, safe matrix products,
// box corners, the mouse pick ray and the ray-triangle and ray-box tests, and
// light and material colours. Row vectors throughout (a point is p x M), radians.
#pragma once
#include <array>
#include <cstdint>

#include "platform/dx_math.h"
#include "platform/window.h"

// A ray in world space; the direction is not normalised.
struct TPickRay {
  D3DXVECTOR3 Origin;
  D3DXVECTOR3 Direction;
};

// The eight corners of a box, in the order the model code produces them:
// 0 (min x, min y, min z), 1 (max, min, min), 2 (max, min, max), 3 (min, min, max),
// 4 (min, max, min), 5 (max, max, min), 6 (max, max, max), 7 (min, max, max).
using TBoxCorners = std::array<D3DXVECTOR3, 8>;

// Specular colour of the scene light: all four components 0.
inline constexpr D3DCOLORVALUE ZeroColor{0, 0, 0, 0};

// M := RotationX(AngleX) x RotationY(AngleY) x RotationZ(AngleZ) x Translation(X, Y, Z).
void BuildWorldMatrix(D3DXMATRIX& M, float X, float Y, float Z, float AngleX, float AngleY, float AngleZ);
// M := Scaling(Scale) x RotationQuaternion(Rotation) x Translation(Position).
void BuildScaleRotateTranslate(const D3DXVECTOR3& Position, const D3DXQUATERNION& Rotation,
                               const D3DXVECTOR3& Scale, D3DXMATRIX& M);
// P := A x B; P may be A or B.
void MultiplyMatrices(const D3DXMATRIX& A, const D3DXMATRIX& B, D3DXMATRIX& P);
// Each corner transformed by M as a point; Result may be Corners.
void TransformCorners(const TBoxCorners& Corners, const D3DXMATRIX& M, TBoxCorners& Result);

// The pick ray through back-buffer pixel (X, Y) of a W x H back buffer for a camera with
// these matrices: the work of ScreenToPickRay once it has its inputs.
void ComputePickRay(int32_t X, int32_t Y, uint32_t W, uint32_t H, const D3DXMATRIX& Projection,
                    const D3DXMATRIX& View, TPickRay& Ray);

// The pick ray through client point Point (back-buffer pixels) of the engine's camera.
// Nothing happens while the engine is not active: Ray keeps its value. Wnd is not used.
void ScreenToPickRay(plat::HWND Wnd, const plat::POINT& Point, TPickRay& Ray);

// One-sided ray-triangle test. On a hit T is the distance along Direction in units of its
// length and (U, V) the barycentric coordinates of the hit point, V0 + U (V1 - V0) + V (V2 - V0).
// Triangles seen from behind or edge-on (det < 0.0001) are missed; T is not tested for sign.
// On a miss T, U and V may hold partial values.
bool RayHitsTriangle(const D3DXVECTOR3& Origin, const D3DXVECTOR3& Direction, const D3DXVECTOR3& V0,
                     const D3DXVECTOR3& V1, const D3DXVECTOR3& V2, float& T, float& U, float& V);
// The twelve triangles of the box (see RayHitsBoxTriangles), first hit wins.
bool RayHitsBox(const TPickRay& Ray, const TBoxCorners& Corners);
// Corner indices of the twelve box triangles in the order RayHitsBox tests them.
extern const uint8_t RayHitsBoxTriangles[12][3];

D3DCOLORVALUE ColorValue(float R, float G, float B, float A);
// The engine's material gets diffuse and ambient (R, G, B, low byte of A) / 255, the rest
// unchanged, and goes to the device.
void SetMaterialColor(uint8_t R, uint8_t G, uint8_t B, int32_t A);
