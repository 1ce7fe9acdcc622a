// The generator's primitive modeller: winding (outward for the one-sided pick and the
// cull mode), flat boxes, the cylinder's u rule round the x axis, disc, coin and sphere.
#include <gtest/gtest.h>

#include <cmath>

#include "datagen/model/modeller.h"

namespace {

// Every triangle's (p1 - p0) x (p2 - p0) points away from the given centre line/point.
void ExpectOutward(const dg::MeshObject& o, const D3DXVECTOR3& centre, const D3DXVECTOR3& axisMask) {
  for (const auto& t : o.triangles) {
    const D3DXVECTOR3 p0 = o.vertices[t[0]], p1 = o.vertices[t[1]], p2 = o.vertices[t[2]];
    const D3DXVECTOR3 e1 = p1 - p0, e2 = p2 - p0;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &e1, &e2);
    D3DXVECTOR3 away = (p0 + p1 + p2) / 3 - centre;
    away = D3DXVECTOR3(away.x * axisMask.x, away.y * axisMask.y, away.z * axisMask.z);
    if (D3DXVec3Length(&away) < 1e-4f) continue;  // a cap centre seen edge-on
    EXPECT_GT(D3DXVec3Dot(&n, &away), 0.0f) << o.name << " triangle " << t[0] << "," << t[1] << "," << t[2];
  }
}

float Frac(float x) { return x - std::floor(x); }

}  // namespace

TEST(Modeller, BoxHasFlatOutwardFacesWithTheirOwnVertices) {
  dg::MeshObject o;
  o.name = "BOX";
  std::array<dg::UVRect, 6> uv;
  for (int f = 0; f < 6; ++f) uv[size_t(f)] = {float(f), 0, float(f) + 1, 1};
  dg::AddBox(o, {-1, -2, -3}, {1, 2, 3}, uv);
  ASSERT_EQ(o.vertices.size(), 24u);
  ASSERT_EQ(o.triangles.size(), 12u);
  ExpectOutward(o, {0, 0, 0}, {1, 1, 1});
  // The front face (-z) seen from the front: top left gets (u0, v0).
  const size_t front = 4 * dg::BoxFront;
  EXPECT_EQ(o.vertices[front], D3DXVECTOR3(-1, 2, -3));
  EXPECT_EQ(o.uvs[front].x, 4.0f);
  EXPECT_EQ(o.uvs[front].y, 0.0f);
  EXPECT_EQ(o.vertices[front + 2], D3DXVECTOR3(1, -2, -3));
  EXPECT_EQ(o.uvs[front + 2].x, 5.0f);
  dg::MeshObject room;
  room.name = "ROOM";
  dg::AddBox(room, {-1, -1, -1}, {1, 1, 1}, dg::UVRect{}, true);
  for (const auto& t : room.triangles) {
    const D3DXVECTOR3 e1 = room.vertices[t[1]] - room.vertices[t[0]], e2 = room.vertices[t[2]] - room.vertices[t[0]];
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &e1, &e2);
    EXPECT_LT(D3DXVec3Dot(&n, &room.vertices[t[0]]), 0.0f);  // faces the inside
  }
}

TEST(Modeller, CylinderUMapsTheAngleBelowTheFront) {
  struct Case {
    float offset, direction;
  } cases[] = {{0, 1}, {0, -1}, {0.75f, -1}, {0.3f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    dg::MeshObject o;
    o.name = "CYL";
    dg::CylinderSpec s;
    s.centre = D3DXVECTOR3(5, 10, 0);
    s.radius = 30;
    s.width = 28;
    s.segments = 48;
    s.uOffset = c.offset;
    s.uDirection = c.direction;
    s.band = dg::UVRect{0, 0, 1, 1};
    dg::AddCylinderX(o, s);
    ExpectOutward(o, s.centre, {1, 1, 1});
    // Side vertices: the angle psi below the front gives u; x gives V across the width.
    int seamPairs = 0;
    const size_t side = 2 * size_t(s.segments + 1);
    for (size_t i = 0; i < side; ++i) {
      const D3DXVECTOR3 p = o.vertices[i] - s.centre;
      ASSERT_NEAR(std::hypot(p.y, p.z), 30.0f, 1e-3f);
      const float psi = std::atan2(-p.y, -p.z) * 180 / D3DX_PI;  // 0 at the front (-z), 90 below
      const float want = Frac(c.offset + c.direction * psi / 360);
      const float u = o.uvs[i].x;
      const float d = std::fabs(u - want);
      EXPECT_TRUE(d < 1e-3f || std::fabs(d - 1) < 1e-3f) << "psi " << psi << " u " << u << " want " << want;
      if (u < 1e-6f || u > 1 - 1e-6f) ++seamPairs;
      EXPECT_NEAR(o.uvs[i].y, (p.x + 14) / 28, 1e-5f);
    }
    EXPECT_EQ(seamPairs, 4);  // the seam ring twice, at both ends: u 0 and u 1
    // The game turns a reel by AngleX: turning by the angle its u stands for brings that
    // point to the front (-z).
    for (size_t i = 0; i < side; i += 7) {
      const float psi = (o.uvs[i].x - c.offset) * 360 / c.direction;
      D3DXMATRIX r;
      D3DXMatrixRotationX(&r, psi * D3DX_PI / 180);
      const D3DXVECTOR3 p = o.vertices[i] - s.centre;
      D3DXVECTOR3 front;
      D3DXVec3TransformCoord(&front, &p, &r);
      EXPECT_NEAR(front.y, 0, 1e-2f);
      EXPECT_NEAR(front.z, -30, 1e-2f);
    }
  }
}

TEST(Modeller, DiscCoinAndSphereFaceOutward) {
  dg::MeshObject disc;
  disc.name = "DISC";
  dg::AddDisc(disc, {1, 2, 3}, 10, 48);
  for (const auto& t : disc.triangles) {
    const D3DXVECTOR3 e1 = disc.vertices[t[1]] - disc.vertices[t[0]], e2 = disc.vertices[t[2]] - disc.vertices[t[0]];
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &e1, &e2);
    EXPECT_LT(n.z, 0.0f);  // faces -z
  }
  // u = 0.5 + x / 2R, V = 0.5 - y / 2R: the rim point at +x is (1, 0.5), at +y (0.5, 0).
  EXPECT_NEAR(disc.uvs[1].x, 1.0f, 1e-6f);
  EXPECT_NEAR(disc.uvs[1].y, 0.5f, 1e-6f);
  EXPECT_NEAR(disc.uvs[13].x, 0.5f, 1e-5f);
  EXPECT_NEAR(disc.uvs[13].y, 0.0f, 1e-5f);

  dg::MeshObject coin;
  coin.name = "COIN";
  dg::AddCoin(coin, {0, 0, 0}, 3, 0.5f, 24);
  ExpectOutward(coin, {0, 0, 0}, {1, 1, 1});
  float ymin = 1, ymax = -1;
  for (const auto& v : coin.vertices) ymin = std::min(ymin, v.y), ymax = std::max(ymax, v.y);
  EXPECT_FLOAT_EQ(ymax - ymin, 0.5f);  // lying in the XZ plane

  dg::MeshObject ball;
  ball.name = "BALL";
  dg::AddSphere(ball, {4, 4, 4}, 2, 12, 8);
  ExpectOutward(ball, {4, 4, 4}, {1, 1, 1});
  EXPECT_EQ(ball.uvs.size(), ball.vertices.size());
}

TEST(Modeller, LeverKeysTurnTheArmAboutItsHinge) {
  dg::LeverSpec s;
  s.hinge = {10, 20, 30};
  const dg::Mesh m = dg::MakeLever(s);
  ASSERT_EQ(m.objects.size(), 3u);
  const dg::MeshObject &base = m.objects[0], &arm = m.objects[1], &knob = m.objects[2];
  EXPECT_EQ(base.parent, -1);
  EXPECT_EQ(arm.parent, -1);
  EXPECT_EQ(knob.parent, 1);
  ASSERT_EQ(arm.rotation.size(), 3u);
  EXPECT_EQ(arm.rotation.back().frame, 100u);  // the last key at the end of the range
  EXPECT_FLOAT_EQ(arm.rotation[1].angle + arm.rotation[2].angle, 0.0f);  // relative keys back to rest
  EXPECT_EQ(arm.position[0].value, s.hinge);
  // The arm stands up from the hinge; the knob sits on its top.
  float ymin = 1e9f, ymax = -1e9f;
  for (const auto& v : arm.vertices) ymin = std::min(ymin, v.y), ymax = std::max(ymax, v.y);
  EXPECT_NEAR(ymin, s.hinge.y, 1e-3f);
  EXPECT_NEAR(ymax, s.hinge.y + s.armLength, 1e-3f);
  ExpectOutward(arm, s.hinge + D3DXVECTOR3(0, s.armLength / 2, 0), {1, 1, 1});
  EXPECT_EQ(knob.position[0].value, D3DXVECTOR3(0, s.armLength, 0));
}
