// D3DX maths and the framework's geometry routines.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/u_helperfunctions.h"
#include "platform/dx_math.h"

namespace {

// Runs points, vectors and quaternions through the maths routines and compares the outcome with
// hand-worked values or with a second route to the same result. Xf carries a point through a
// matrix, ExpectVec and ExpectMatrix compare within a tolerance, and SomeAffine supplies a matrix
// whose determinant is known. Points are row vectors, so in a product a * b the matrix a acts
// first; most expected values rest on that order. The HelperFunctions tests build on the same
// helpers to check world matrices, in-place products and ray picking.
constexpr float kEps = 1e-5f;

// Returning by value lets calls nest, as in Xf(Xf(p, proj), pinv). D3DXVec3TransformCoord divides
// by w, so the same helper serves projections, where z comes back as a depth from 0 at the near
// plane to 1 at the far one.
D3DXVECTOR3 Xf(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
  D3DXVECTOR3 r;
  D3DXVec3TransformCoord(&r, &p, &m);
  return r;
}

void ExpectVec(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, float eps = kEps) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data()[i], b.data()[i], eps) << "element " << i;
}

// The scaling stands on the left, so it acts before the rotation and the move. Its uneven factors
// give the whole matrix the determinant 2 * 0.5 * 3 = 3, which the inverse test relies on;
// changing them means changing that number too.
D3DXMATRIX SomeAffine() {
  D3DXMATRIX m;
  BuildWorldMatrix(m, 3, -4, 7, 0.3f, -1.1f, 2.0f);
  D3DXMATRIX s;
  D3DXMatrixScaling(&s, 2, 0.5f, 3);
  return s * m;
}

}  // namespace

TEST(DxMath, RotationsAreLeftHandedRowVector) {
  D3DXMATRIX m;
  const float h = D3DX_PI / 2;
  // Each rotation turns one axis into the next, clockwise seen from the positive end of its axis.
  ExpectVec(Xf({0, 1, 0}, *D3DXMatrixRotationX(&m, h)), {0, 0, 1});
  ExpectVec(Xf({0, 0, 1}, *D3DXMatrixRotationY(&m, h)), {1, 0, 0});
  ExpectVec(Xf({1, 0, 0}, *D3DXMatrixRotationZ(&m, h)), {0, 1, 0});
  ExpectVec(Xf({1, 2, 3}, *D3DXMatrixTranslation(&m, 10, 20, 30)), {11, 22, 33});
  ExpectVec(Xf({1, 2, 3}, *D3DXMatrixScaling(&m, 2, 3, 4)), {2, 6, 12});
}

TEST(DxMath, MultiplyAppliesLeftFirstAndInverseUndoes) {
  D3DXMATRIX t, r, p;
  D3DXMatrixTranslation(&t, 5, 0, 0);
  D3DXMatrixRotationZ(&r, D3DX_PI / 2);
  D3DXMatrixMultiply(&p, &t, &r);  // move, then turn
  // The point goes to (6, 0, 0) and then turns to (0, 6, 0). With the operands swapped it would
  // turn first and end at (5, 1, 0).
  ExpectVec(Xf({1, 0, 0}, p), {0, 6, 0});

  const D3DXMATRIX a = SomeAffine();
  D3DXMATRIX inv, id;
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inv, &det, &a), nullptr);
  EXPECT_NEAR(det, 3.0f, 1e-4f);  // rotations keep volume; the scaling triples it
  ExpectMatrix(a * inv, *D3DXMatrixIdentity(&id), 1e-5f);

  // A projection is not affine: its inverse must still round-trip points.
  D3DXMATRIX proj, pinv;
  D3DXMatrixPerspectiveFovLH(&proj, 0.8f, 1.3f, 2, 500);
  ASSERT_NE(D3DXMatrixInverse(&pinv, nullptr, &proj), nullptr);
  // The point passes through two divisions by w, so the tolerance is wider here than for the
  // affine case.
  ExpectVec(Xf(Xf({3, -2, 40}, proj), pinv), {3, -2, 40}, 1e-3f);

  // keep starts as a copy of a, so comparing the two after the failed call shows that a singular
  // input leaves the output matrix untouched. The zero y scale below is what makes the determinant
  // 0.
  D3DXMATRIX singular, keep = a;
  D3DXMatrixScaling(&singular, 1, 0, 1);
  EXPECT_EQ(D3DXMatrixInverse(&keep, nullptr, &singular), nullptr);
  EXPECT_EQ(keep, a);
}

TEST(DxMath, LookAtAndPerspective) {
  D3DXMATRIX view, proj;
  const D3DXVECTOR3 eye(0, 5, -10), at(0, 5, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  ExpectVec(Xf(eye, view), {0, 0, 0});
  ExpectVec(Xf(at, view), {0, 0, 10});
  ExpectVec(Xf({1, 6, 0}, view), {1, 1, 10});  // right stays right, up stays up

  const float fov = D3DX_PI / 4, aspect = 4.0f / 3, zn = 30, zf = 1700;
  D3DXMatrixPerspectiveFovLH(&proj, fov, aspect, zn, zf);
  EXPECT_NEAR(Xf({0, 0, zn}, proj).z, 0.0f, kEps);
  EXPECT_NEAR(Xf({0, 0, zf}, proj).z, 1.0f, kEps);
  // Half the visible height at depth 100 is tan(22.5 degrees) * 100, about 41.4, and half the
  // width is 4/3 of that, about 55.2. That corner of the view must land on (1, 1). The expected z
  // comes from the same projection, so only x and y are really tested here.
  const float z = 100, edge = std::tan(fov / 2) * z;
  ExpectVec(Xf({edge * aspect, edge, z}, proj), {1, 1, Xf({0, 0, z}, proj).z});
}

TEST(DxMath, VectorHelpers) {
  D3DXVECTOR3 r;
  const D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0), zero;
  ExpectVec(*D3DXVec3Cross(&r, &a, &b), {0, 0, 1});
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 0.0f);
  const D3DXVECTOR3 v(3, 0, 4);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
  ExpectVec(*D3DXVec3Normalize(&r, &v), {0.6f, 0, 0.8f});
  // A zero vector has no direction; it must come back as zero rather than as the NaN that dividing
  // by its length would give.
  ExpectVec(*D3DXVec3Normalize(&r, &zero), {0, 0, 0});
  // a + t * (v - a) = (1, 0, 0) - 0.5 * (2, 0, 4) = (0, 0, -2), a point before the start of the
  // segment.
  ExpectVec(*D3DXVec3Lerp(&r, &a, &v, -0.5f), {0, 0, -2});  // not clamped
  const D3DXVECTOR3 p0(1, 1, 1), p1(3, 1, 1), p2(1, 5, 1);
  // p0 + 0.5 * (p1 - p0) + 0.25 * (p2 - p0) = (1, 1, 1) + (1, 0, 0) + (0, 1, 0).
  ExpectVec(*D3DXVec3BaryCentric(&r, &p0, &p1, &p2, 0.5f, 0.25f), {2, 2, 1});
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 9, 9, 9);
  // A normal is a direction, so the translation row must have no effect on it.
  ExpectVec(*D3DXVec3TransformNormal(&r, &a, &t), a);
}

TEST(DxMath, QuaternionsMatchMatrices) {
  const D3DXVECTOR3 ax(0, 2, 0);  // not unit: the axis is normalised
  D3DXQUATERNION q1, q2, q12;
  D3DXQuaternionRotationAxis(&q1, &ax, 0.7f);
  const D3DXVECTOR3 ax2(1, 0, 0);
  D3DXQuaternionRotationAxis(&q2, &ax2, -1.2f);
  D3DXMATRIX m1, m2, ry, rx;
  // Quaternions are compared through their matrices because q and -q stand for the same rotation;
  // comparing components could fail on a correct result.
  ExpectMatrix(*D3DXMatrixRotationQuaternion(&m1, &q1), *D3DXMatrixRotationY(&ry, 0.7f));
  ExpectMatrix(*D3DXMatrixRotationQuaternion(&m2, &q2), *D3DXMatrixRotationX(&rx, -1.2f));
  // Multiply(q1, q2) is q1 first, then q2.
  D3DXQuaternionMultiply(&q12, &q1, &q2);
  D3DXMATRIX m12;
  // The quaternion product has to follow the left-first order of the matrix product, or rotations
  // composed one way would disagree with those composed the other.
  ExpectMatrix(*D3DXMatrixRotationQuaternion(&m12, &q12), m1 * m2);
}

TEST(DxMath, SlerpTakesShortArcAndExtrapolates) {
  D3DXQUATERNION id, q90, r;
  D3DXQuaternionIdentity(&id);
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXQuaternionRotationAxis(&q90, &y, D3DX_PI / 2);
  D3DXMATRIX m, ref;
  // The end rotation is 90 degrees, so t = 0.5 gives 45 and t = -0.5 runs backwards to -45: t is
  // not clamped to 0 .. 1.
  struct Case { float t, angle; } cases[] = {{0, 0}, {0.5f, D3DX_PI / 4}, {1, D3DX_PI / 2}, {-0.5f, -D3DX_PI / 4}};
  for (const auto& c : cases) {
    D3DXQuaternionSlerp(&r, &id, &q90, c.t);
    ExpectMatrix(*D3DXMatrixRotationQuaternion(&m, &r), *D3DXMatrixRotationY(&ref, c.angle), 1e-5f);
  }
  // The same end rotation written with the opposite sign: still the short way round.
  const D3DXQUATERNION neg(-q90.x, -q90.y, -q90.z, -q90.w);
  // The four-component dot product of id and neg is negative, -cos(45 degrees). Without flipping
  // one end, the halfway rotation would be -135 degrees instead of 45.
  D3DXQuaternionSlerp(&r, &id, &neg, 0.5f);
  ExpectMatrix(*D3DXMatrixRotationQuaternion(&m, &r), *D3DXMatrixRotationY(&ref, D3DX_PI / 4), 1e-5f);
  // Equal ends give that rotation without dividing by zero.
  D3DXQuaternionSlerp(&r, &q90, &q90, 0.3f);
  EXPECT_NEAR(r.y, q90.y, kEps);
  EXPECT_NEAR(r.w, q90.w, kEps);
}

// ---------------------------------------------------------------- u_helperfunctions

TEST(HelperFunctions, BuildWorldMatrixTurnsXThenYThenZThenMoves) {
  D3DXMATRIX m;
  BuildWorldMatrix(m, 4, 5, 6, 0, 0, 0);
  D3DXMATRIX t;
  ExpectMatrix(m, *D3DXMatrixTranslation(&t, 4, 5, 6));
  BuildWorldMatrix(m, 0, 0, 0, 0, D3DX_PI / 2, 0);
  ExpectVec(Xf({1, 0, 0}, m), {0, 0, -1});
  // (0, 1, 0): about x to (0, 0, 1), about y to (1, 0, 0), about z to (0, 1, 0), then moved.
  BuildWorldMatrix(m, 10, 0, 0, D3DX_PI / 2, D3DX_PI / 2, D3DX_PI / 2);
  ExpectVec(Xf({0, 1, 0}, m), {10, 1, 0});
}

TEST(HelperFunctions, ScaleRotateTranslateOrder) {
  D3DXQUATERNION q;
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXQuaternionRotationAxis(&q, &y, D3DX_PI / 2);
  D3DXMATRIX m;
  // The point is scaled to (2, 0, 0), turned to (0, 0, -2) and moved to (10, 0, -2). Turning
  // before scaling would leave z at -1, since the factor 2 is on x alone.
  BuildScaleRotateTranslate({10, 0, 0}, q, {2, 1, 1}, m);
  ExpectVec(Xf({1, 0, 0}, m), {10, 0, -2});
}

TEST(HelperFunctions, ProductsAndCornersMayOverwriteTheirInputs) {
  const D3DXMATRIX a = SomeAffine();
  D3DXMATRIX b;
  BuildWorldMatrix(b, 1, 2, 3, 0.5f, 0.25f, 0.125f);
  // sep is computed without overlap and serves as the reference, while left and right are copies
  // that get overwritten. A product that stored elements while still reading its inputs would
  // differ from sep. Exact equality is fair because the arithmetic and the inputs are the same.
  D3DXMATRIX sep, left = a, right = b;
  MultiplyMatrices(a, b, sep);
  MultiplyMatrices(left, b, left);
  MultiplyMatrices(a, right, right);
  EXPECT_EQ(left, sep);
  EXPECT_EQ(right, sep);
  D3DXMATRIX sq = a, sqRef;
  MultiplyMatrices(a, a, sqRef);
  MultiplyMatrices(sq, sq, sq);
  EXPECT_EQ(sq, sqRef);

  TBoxCorners c, out;
  for (int i = 0; i < 8; ++i) c[i] = D3DXVECTOR3(float(i), float(i * i), -float(i));
  TransformCorners(c, a, out);
  TransformCorners(c, a, c);
  for (int i = 0; i < 8; ++i) ExpectVec(c[i], out[i]);
}

TEST(HelperFunctions, RayHitsTriangle) {
  const D3DXVECTOR3 v0(0, 0, 0), v1(0, 1, 0), v2(1, 0, 0);  // normal (v1-v0)x(v2-v0) = -z: faces a ray along +z
  float t = -1, u = -1, v = -1;
  // Through the first vertex, direction of length 2 from 10 units away: T counts direction lengths.
  ASSERT_TRUE(RayHitsTriangle({0, 0, -10}, {0, 0, 2}, v0, v1, v2, t, u, v));
  // u weighs v1 and v weighs v2, so both are 0 at v0. The plane is 10 units away and the direction
  // is 2 long, hence t = 10 / 2 = 5.
  EXPECT_FLOAT_EQ(u, 0.0f);
  EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_FLOAT_EQ(t, 5.0f);
  // Inside: the barycentrics rebuild the point.
  ASSERT_TRUE(RayHitsTriangle({0.25f, 0.5f, -1}, {0, 0, 1}, v0, v1, v2, t, u, v));
  D3DXVECTOR3 p;
  ExpectVec(*D3DXVec3BaryCentric(&p, &v0, &v1, &v2, u, v), {0.25f, 0.5f, 0});
  // Behind the origin still counts (T is not tested for sign).
  ASSERT_TRUE(RayHitsTriangle({0.1f, 0.1f, 3}, {0, 0, 1}, v0, v1, v2, t, u, v));
  // The ray starts at z = 3 and moves away from the plane z = 0. A caller that wants only hits
  // ahead of the origin has to check the sign of t itself.
  EXPECT_FLOAT_EQ(t, -3.0f);
  struct Miss { D3DXVECTOR3 o, d; const char* why; } misses[] = {
      {{0.1f, 0.1f, 5}, {0, 0, -1}, "back side"},
      {{-1, 0.5f, 0}, {1, 0, 0}, "in the plane"},
      {{0.8f, 0.8f, -1}, {0, 0, 1}, "beyond the hypotenuse"},
      {{-0.1f, 0.5f, -1}, {0, 0, 1}, "left of the edge v0-v1"},
      {{0.5f, -0.1f, -1}, {0, 0, 1}, "below the edge v0-v2"},
  };
  for (const auto& m : misses) EXPECT_FALSE(RayHitsTriangle(m.o, m.d, v0, v1, v2, t, u, v)) << m.why;
}

TEST(HelperFunctions, RayHitsBoxTableCoversAllSixFacesOutward) {
  TBoxCorners c = {D3DXVECTOR3(-1, -2, -3), {1, -2, -3}, {1, -2, 3}, {-1, -2, 3},
                   {-1, 2, -3}, {1, 2, -3}, {1, 2, 3}, {-1, 2, 3}};
  // Second index 0 counts normals pointing to the negative side of an axis, 1 those to the
  // positive side. The corners are small integers, so the cross products are exact and the
  // comparison with 0 needs no tolerance.
  int perAxisSide[3][2] = {};
  for (const auto& tri : RayHitsBoxTriangles) {
    const D3DXVECTOR3 e1 = c[tri[1]] - c[tri[0]], e2 = c[tri[2]] - c[tri[0]];
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &e1, &e2);
    const D3DXVECTOR3 centre = (c[tri[0]] + c[tri[1]] + c[tri[2]]) / 3;
    // The box is centred on the origin, so a vector to a triangle's centre points out of the box;
    // a positive dot product means the winding faces outward.
    EXPECT_GT(D3DXVec3Dot(&n, &centre), 0.0f) << "triangle " << int(tri[0]) << int(tri[1]) << int(tri[2]);
    const float comps[3] = {n.x, n.y, n.z};
    for (int a = 0; a < 3; ++a)
      if (comps[a] != 0) ++perAxisSide[a][comps[a] > 0];
  }
  for (auto& axis : perAxisSide) {
    EXPECT_EQ(axis[0], 2);
    EXPECT_EQ(axis[1], 2);
  }
  EXPECT_TRUE(RayHitsBox({{0, 0, -50}, {0, 0, 1}}, c));
  EXPECT_TRUE(RayHitsBox({{50, 1, 1}, {-1, 0, 0}}, c));
  EXPECT_FALSE(RayHitsBox({{0, 5, -50}, {0, 0, 1}}, c));  // passes above
  EXPECT_TRUE(RayHitsBox({{0, 0, 0}, {0, 0, 1}}, c));     // from inside: the face behind faces the origin
}

TEST(HelperFunctions, PickRayRunsThroughTheProjectedPoint) {
  D3DXMATRIX view, proj;
  const D3DXVECTOR3 eye(20, 30, -200), at(-5, 10, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 800.0f / 600, 30, 1700);
  TPickRay ray;
  ComputePickRay(400, 300, 800, 600, proj, view, ray);
  ExpectVec(ray.Origin, eye, 1e-3f);
  D3DXVECTOR3 dir, viewDir = at - eye;
  D3DXVec3Normalize(&dir, &ray.Direction);
  D3DXVec3Normalize(&viewDir, &viewDir);
  ExpectVec(dir, viewDir);

  // A world point projected to a pixel: the ray through that pixel passes through the point.
  const D3DXVECTOR3 p(40, -25, 60);
  const D3DXVECTOR3 ndc = Xf(p, view * proj);
  // Maps -1 .. 1 to pixels, with y flipped because pixel rows count downwards: ndc.y = 0.5 becomes
  // row 150.
  const float px = (ndc.x + 1) * 400, py = (1 - ndc.y) * 300;
  ComputePickRay(int32_t(std::lround(px)), int32_t(std::lround(py)), 800, 600, proj, view, ray);
  const D3DXVECTOR3 toP = p - ray.Origin;
  D3DXVECTOR3 off;
  D3DXVec3Cross(&off, &toP, &ray.Direction);
  // The length of the cross product over the length of the direction is the perpendicular distance
  // from p to the ray's line. It cannot be expected to be 0, because the pixel was rounded to
  // whole numbers.
  const float miss = D3DXVec3Length(&off) / D3DXVec3Length(&ray.Direction);
  EXPECT_LT(miss, 0.5f);  // within a pixel's width at that distance
}
