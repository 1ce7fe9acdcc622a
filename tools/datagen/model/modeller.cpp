/*
 * Builds shapes by appending vertices, UVs and triangles to a MeshObject that may already hold
 * others. Quads and boxes take their winding from the order of their corners, while the round
 * shapes pass an outward direction to AddTriangle and let it choose. Vertices go through
 * AddVertex, which keeps positions and UVs in step and indices within 16 bits. MakeLever combines
 * the primitives into three linked objects with animation tracks.
 */
#include "datagen/model/modeller.h"

#include <cmath>
#include <stdexcept>

namespace dg {

namespace {

// Gives the index the next vertex will have. Refusing at 65535 vertices keeps the count within the
// 16 bits the writer stores, and the UV test catches an object whose two arrays have drifted
// apart.
uint16_t NextIndex(const MeshObject& o) {
  if (o.vertices.size() >= 0xFFFF) throw std::runtime_error("modeller: too many vertices in " + o.name);
  if (o.uvs.size() != o.vertices.size()) throw std::runtime_error("modeller: UVs missing in " + o.name);
  return static_cast<uint16_t>(o.vertices.size());
}

uint16_t AddVertex(MeshObject& o, const D3DXVECTOR3& p, const D3DXVECTOR2& uv) {
  const uint16_t i = NextIndex(o);
  o.vertices.push_back(p);
  o.uvs.push_back(uv);
  return i;
}

// Adds the triangle wound so that its normal points along outward; degenerate ones are left out.
void AddTriangle(MeshObject& o, uint16_t a, uint16_t b, uint16_t c, const D3DXVECTOR3& outward) {
  const D3DXVECTOR3 e1 = o.vertices[b] - o.vertices[a], e2 = o.vertices[c] - o.vertices[a];
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  const float len = D3DXVec3Length(&n);
  // The length is twice the triangle's area, so this drops triangles with coinciding corners,
  // whose normal has no direction.
  if (len <= 1e-9f) return;
  if (D3DXVec3Dot(&n, &outward) < 0)
    o.triangles.push_back({a, c, b});
  else
    o.triangles.push_back({a, b, c});
}

// Floor keeps the result from 0 up for negative input as well: -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }

}  // namespace

void AddQuad(MeshObject& o, const D3DXVECTOR3& tl, const D3DXVECTOR3& tr, const D3DXVECTOR3& br,
             const D3DXVECTOR3& bl, const UVRect& uv) {
  const uint16_t a = AddVertex(o, tl, uv.At(0, 0));
  const uint16_t b = AddVertex(o, tr, uv.At(1, 0));
  const uint16_t c = AddVertex(o, br, uv.At(1, 1));
  const uint16_t d = AddVertex(o, bl, uv.At(0, 1));
  // Both triangles share the top left to bottom right diagonal. No winding test is made, so
  // corners given the other way round face the other way.
  o.triangles.push_back({a, b, c});
  o.triangles.push_back({a, c, d});
}

void AddBox(MeshObject& o, const D3DXVECTOR3& mn, const D3DXVECTOR3& mx, const std::array<UVRect, 6>& uv,
            bool inward) {
  const float x0 = mn.x, y0 = mn.y, z0 = mn.z, x1 = mx.x, y1 = mx.y, z1 = mx.z;
  // Marks where this box's triangles begin, so that turning it inward leaves earlier shapes in the
  // object alone.
  const size_t first = o.triangles.size();
  // Corners clockwise as seen from outside: top left, top right, bottom right, bottom left.
  AddQuad(o, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, uv[BoxLeft]);
  AddQuad(o, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}, uv[BoxRight]);
  AddQuad(o, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, uv[BoxBottom]);
  AddQuad(o, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, uv[BoxTop]);
  AddQuad(o, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, uv[BoxFront]);
  AddQuad(o, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}, uv[BoxBack]);
  // Exchanging two corners reverses the normal.
  if (inward)
    for (size_t t = first; t < o.triangles.size(); ++t) std::swap(o.triangles[t][1], o.triangles[t][2]);
}

void AddBox(MeshObject& o, const D3DXVECTOR3& min, const D3DXVECTOR3& max, const UVRect& uv, bool inward) {
  AddBox(o, min, max, {uv, uv, uv, uv, uv, uv}, inward);
}

void AddCylinderX(MeshObject& o, const CylinderSpec& s) {
  const int n = s.segments;
  const float dir = s.uDirection < 0 ? -1.0f : 1.0f;
  // Solves u = 0 for the angle. With uOffset 0.25 and direction 1 this is Frac(-0.25) * 360 = 270
  // degrees, where 0.25 + 0.75 wraps to 0.
  const float seamDeg = Frac(-s.uOffset * dir) * 360.0f;  // where u wraps from 1 to 0
  const float hw = s.width / 2;
  // Angle 0 is the front (-z) and 90 degrees the bottom (-y).
  auto point = [&](float deg, float x) {
    const float a = deg * D3DX_PI / 180;
    return D3DXVECTOR3(s.centre.x + x, s.centre.y - s.radius * std::sin(a), s.centre.z - s.radius * std::cos(a));
  };
  // Side: rings from the seam round, the seam ring twice (u 0 and 1).
  std::vector<uint16_t> left, right;
  // Makes n + 1 rings for n segments; with a single seam ring the last quad would run u backwards
  // across the whole band.
  for (int j = 0; j <= n; ++j) {
    const float deg = seamDeg + 360.0f * float(j) / float(n);
    const float u = dir > 0 ? float(j) / float(n) : 1.0f - float(j) / float(n);
    left.push_back(AddVertex(o, point(deg, -hw), s.band.At(u, 0)));
    right.push_back(AddVertex(o, point(deg, hw), s.band.At(u, 1)));
  }
  for (int j = 0; j < n; ++j) {
    // The direction from the axis to the middle of the segment is outward for both of its
    // triangles.
    const float mid = seamDeg + 360.0f * (float(j) + 0.5f) / float(n);
    const D3DXVECTOR3 out = point(mid, 0) - s.centre;
    AddTriangle(o, left[size_t(j)], left[size_t(j) + 1], right[size_t(j) + 1], out);
    AddTriangle(o, left[size_t(j)], right[size_t(j) + 1], right[size_t(j)], out);
  }
  if (!s.caps) return;
  // The caps get vertices of their own because their UVs come from cap, not from band.
  for (float side : {-1.0f, 1.0f}) {
    const D3DXVECTOR3 c(s.centre.x + side * hw, s.centre.y, s.centre.z);
    const uint16_t centre = AddVertex(o, c, s.cap.At(0.5f, 0.5f));
    std::vector<uint16_t> ring;
    for (int j = 0; j < n; ++j) {
      const D3DXVECTOR3 p = point(360.0f * float(j) / float(n), side * hw);
      ring.push_back(AddVertex(o, p, s.cap.At(0.5f + (p.z - c.z) / (2 * s.radius), 0.5f - (p.y - c.y) / (2 * s.radius))));
    }
    // The modulo joins the last ring vertex to the first and closes the fan.
    for (int j = 0; j < n; ++j) AddTriangle(o, centre, ring[size_t(j)], ring[size_t((j + 1) % n)], {side, 0, 0});
  }
}

void AddDisc(MeshObject& o, const D3DXVECTOR3& c, float r, int segments, const UVRect& uv) {
  const uint16_t centre = AddVertex(o, c, uv.At(0.5f, 0.5f));
  std::vector<uint16_t> ring;
  for (int j = 0; j < segments; ++j) {
    const float a = 2 * D3DX_PI * float(j) / float(segments);
    const float x = r * std::cos(a), y = r * std::sin(a);
    // y is subtracted because V grows downward: the top of the disc gets V 0.
    ring.push_back(AddVertex(o, {c.x + x, c.y + y, c.z}, uv.At(0.5f + x / (2 * r), 0.5f - y / (2 * r))));
  }
  for (int j = 0; j < segments; ++j)
    AddTriangle(o, centre, ring[size_t(j)], ring[size_t((j + 1) % segments)], {0, 0, -1});
}

void AddCoin(MeshObject& o, const D3DXVECTOR3& c, float r, float thickness, int segments, const UVRect& cap,
             const UVRect& edge) {
  const float ht = thickness / 2;
  auto ringPoint = [&](int j, float y) {
    const float a = 2 * D3DX_PI * float(j) / float(segments);
    return D3DXVECTOR3(c.x + r * std::cos(a), c.y + y, c.z + r * std::sin(a));
  };
  for (float side : {1.0f, -1.0f}) {
    const uint16_t centre = AddVertex(o, {c.x, c.y + side * ht, c.z}, cap.At(0.5f, 0.5f));
    std::vector<uint16_t> ring;
    for (int j = 0; j < segments; ++j) {
      const D3DXVECTOR3 p = ringPoint(j, side * ht);
      ring.push_back(AddVertex(o, p, cap.At(0.5f + (p.x - c.x) / (2 * r), 0.5f - (p.z - c.z) / (2 * r))));
    }
    for (int j = 0; j < segments; ++j)
      AddTriangle(o, centre, ring[size_t(j)], ring[size_t((j + 1) % segments)], {0, side, 0});
  }
  std::vector<uint16_t> top, bottom;
  // The edge band repeats its first ring so that u can reach 1; the caps need no copy, since their
  // UVs follow from position.
  for (int j = 0; j <= segments; ++j) {
    const float u = float(j) / float(segments);
    top.push_back(AddVertex(o, ringPoint(j, ht), edge.At(u, 0)));
    bottom.push_back(AddVertex(o, ringPoint(j, -ht), edge.At(u, 1)));
  }
  for (int j = 0; j < segments; ++j) {
    // The sum of the two rim offsets points at the middle of the segment. Its length does not
    // matter, as AddTriangle uses only the sign of the dot product.
    const D3DXVECTOR3 out = ringPoint(j, 0) + ringPoint(j + 1, 0) - c - c;
    AddTriangle(o, top[size_t(j)], top[size_t(j) + 1], bottom[size_t(j) + 1], out);
    AddTriangle(o, top[size_t(j)], bottom[size_t(j) + 1], bottom[size_t(j)], out);
  }
}

// Lays a grid of (stacks + 1) * (slices + 1) vertices, with the seam column doubled and each pole
// repeated per column. 12 slices and 8 stacks make 13 * 9 = 117.
void AddSphere(MeshObject& o, const D3DXVECTOR3& c, float r, int slices, int stacks, const UVRect& uv) {
  const size_t first = o.vertices.size();
  for (int i = 0; i <= stacks; ++i) {
    const float phi = D3DX_PI * float(i) / float(stacks);
    for (int j = 0; j <= slices; ++j) {
      const float theta = 2 * D3DX_PI * float(j) / float(slices);
      const D3DXVECTOR3 p(c.x + r * std::sin(phi) * std::cos(theta), c.y + r * std::cos(phi),
                          c.z + r * std::sin(phi) * std::sin(theta));
      AddVertex(o, p, uv.At(float(j) / float(slices), float(i) / float(stacks)));
    }
  }
  // Rows are slices + 1 wide, so with 12 slices at(1, 0) is first + 13.
  auto at = [&](int i, int j) { return static_cast<uint16_t>(first + size_t(i) * size_t(slices + 1) + size_t(j)); };
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const D3DXVECTOR3 out = o.vertices[at(i, j)] + o.vertices[at(i + 1, j + 1)] - c - c;
      // In the top row both upper corners lie on the pole, so AddTriangle drops this one and keeps
      // the next.
      AddTriangle(o, at(i, j), at(i, j + 1), at(i + 1, j + 1), out);
      AddTriangle(o, at(i, j), at(i + 1, j + 1), at(i + 1, j), out);
    }
}

void TransformVertices(MeshObject& o, size_t first, const D3DXMATRIX& m) {
  for (size_t i = first; i < o.vertices.size(); ++i) {
    // Works from a copy because the result overwrites the same vertex.
    const D3DXVECTOR3 v = o.vertices[i];
    D3DXVec3TransformCoord(&o.vertices[i], &v, &m);
  }
}

Mesh MakeLever(const LeverSpec& s) {
  Mesh mesh;
  MeshObject base;
  base.name = "BASE";
  AddBox(base, s.hinge + s.baseMin, s.hinge + s.baseMax, s.uv);

  MeshObject arm;
  arm.name = "ARM";
  CylinderSpec cyl;
  // Puts one end of the arm at the origin, so the turn below pivots on the hinge end.
  cyl.centre = D3DXVECTOR3(s.armLength / 2, 0, 0);
  cyl.radius = s.armRadius;
  cyl.width = s.armLength;
  cyl.segments = 12;
  cyl.band = s.uv;
  cyl.cap = s.uv;
  AddCylinderX(arm, cyl);
  D3DXMATRIX up, move;
  D3DXMatrixRotationZ(&up, D3DX_PI / 2);  // x axis to y axis
  D3DXMatrixTranslation(&move, s.hinge.x, s.hinge.y, s.hinge.z);
  // D3DX multiplies row vectors, so the turn applies first and the move second; the other order
  // would swing the hinge about the origin.
  TransformVertices(arm, 0, up * move);
  arm.position = {{0, s.hinge}, {100, s.hinge}};
  const D3DXVECTOR3 x(1, 0, 0);
  // Each angle adds to the one before: 0, then pullAngle, then back to 0.
  arm.rotation = {{0, 0, x}, {50, s.pullAngle, x}, {100, -s.pullAngle, x}};

  MeshObject knob;
  knob.name = "KNOB";
  // Index of the arm in mesh.objects, so the order of the list below must not change.
  knob.parent = 1;
  // The vertices are in model space and include the hinge, while the position key below is
  // measured from the arm and leaves it out.
  AddSphere(knob, s.hinge + D3DXVECTOR3(0, s.armLength, 0), s.knobRadius, 12, 8, s.uv);
  knob.position = {{0, D3DXVECTOR3(0, s.armLength, 0)}};  // in the arm's space

  mesh.objects = {base, arm, knob};
  return mesh;
}

}  // namespace dg
