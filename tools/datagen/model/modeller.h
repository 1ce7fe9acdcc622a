// Primitive modeller of the generator: boxes, quads, cylinders, discs, coins, spheres
// and the lever, built into MeshObjects in game space (y up, front at -z, 1 unit = 1 cm).
// Every triangle is wound so that (p1 - p0) x (p2 - p0) points outward; UVs are (U, V)
// as the game samples them, V growing downward.
#pragma once
#include <array>

#include "datagen/model/mesh3ds.h"

namespace dg {

// A rectangle of texture space: (u0, v0) top left, (u1, v1) bottom right. A rectangle of
// zero size maps a whole face to one texel.
struct UVRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  D3DXVECTOR2 At(float s, float t) const { return {u0 + s * (u1 - u0), v0 + t * (v1 - v0)}; }
};

// Box faces in the order of the per-face UV table.
enum BoxFace { BoxLeft, BoxRight, BoxBottom, BoxTop, BoxFront, BoxBack };

// A flat quad with corners given clockwise as seen from the side it faces: top left,
// top right, bottom right, bottom left; they get the UV rectangle's corners in that order.
void AddQuad(MeshObject& o, const D3DXVECTOR3& tl, const D3DXVECTOR3& tr, const D3DXVECTOR3& br,
             const D3DXVECTOR3& bl, const UVRect& uv = {});

// A box with flat faces: four vertices of its own per face (24), two triangles per face.
// Each face's UV rectangle lies as the face is seen from outside, "up" being +y (for top
// and bottom: +z and -z). Inward boxes face their inside (rooms).
void AddBox(MeshObject& o, const D3DXVECTOR3& min, const D3DXVECTOR3& max, const std::array<UVRect, 6>& uv,
            bool inward = false);
void AddBox(MeshObject& o, const D3DXVECTOR3& min, const D3DXVECTOR3& max, const UVRect& uv = {},
            bool inward = false);

// A cylinder about the x axis through centre: segments side quads and, with caps, two
// flat fans. The surface point at angle psi below the front (the one that a turn of psi
// about x brings to the front, -z) has u = frac(uOffset + uDirection * psi / 360), with
// the u = 0/1 seam duplicated, and V = (x - centre.x + width / 2) / width; both are
// mapped into band. Caps map their disc into cap.
struct CylinderSpec {
  D3DXVECTOR3 centre;
  float radius = 30;
  float width = 28;
  int segments = 48;
  float uOffset = 0;
  float uDirection = 1;  // +1 or -1
  bool caps = true;
  UVRect band;
  UVRect cap{0, 0, 0, 0};
};
void AddCylinderX(MeshObject& o, const CylinderSpec& spec);

// A flat disc in the XY plane facing -z: a fan of segments triangles, u = 0.5 + x / 2R and
// V = 0.5 - y / 2R mapped into uv.
void AddDisc(MeshObject& o, const D3DXVECTOR3& centre, float radius, int segments, const UVRect& uv = {});

// A coin lying in the XZ plane: two caps (u = 0.5 + x / 2R, V = 0.5 - z / 2R into cap) and
// an edge band (u round, V across the thickness into edge).
void AddCoin(MeshObject& o, const D3DXVECTOR3& centre, float radius, float thickness, int segments,
             const UVRect& cap = {}, const UVRect& edge = {0, 0, 0, 0});

// A UV sphere of slices around y and stacks from top to bottom.
void AddSphere(MeshObject& o, const D3DXVECTOR3& centre, float radius, int slices, int stacks,
               const UVRect& uv = {});

// Transforms the vertices from index first on by m (which must keep handedness).
void TransformVertices(MeshObject& o, size_t first, const D3DXMATRIX& m);

// The lever: a static base box, an arm (a cylinder standing up from its hinge) turned
// about x by its rotation keys (0 at frame 0, pullAngle at frame 50, back to 0 at frame
// 100; relative keys), and a knob sphere on top as the arm's child.
struct LeverSpec {
  D3DXVECTOR3 hinge{0, 0, 0};
  D3DXVECTOR3 baseMin{-4, -4, -4}, baseMax{4, 4, 4};
  float armLength = 40;
  float armRadius = 1.5f;
  float knobRadius = 4;
  float pullAngle = -50 * D3DX_PI / 180;  // negative turns the top toward the player (-z)
  UVRect uv;
};
Mesh MakeLever(const LeverSpec& spec);

}  // namespace dg
