// Models: building from 3DS data (tree, geometry, materials, buffers), drawing, keyframe
// animation and picking, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "datagen/model/mesh3ds.h"
#include "datagen/model/modeller.h"
#include "framework/u_Encrypt.h"
#include "framework/u_kxmodel.h"
#include "platform/files.h"
#include "support/mesh_fixtures.h"
#include "support/model_device.h"

using namespace fixture3ds;

namespace {

// Default tolerance for positions that passed through float matrix maths. Checks on turned,
// animated or nested poses pass a wider one, up to 1e-2.
constexpr float kEps = 1e-4f;

// Compares axis by axis, so a failure shows which coordinate is off, and carries on with the
// others.
void ExpectVec(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Uses whatever WorldMatrix the object holds at the moment, so after a SetFrame the result lags
// until SetMatrix is called.
D3DXVECTOR3 WorldOf(const TKXSingleObject& o, size_t v) {
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &o.Vertices[v].Position, &o.WorldMatrix);
  return p;
}

// The corners are in model space and parent is an index into the mesh's object list, with -1 for a
// top-level object. The tests below count on 24 vertices (four per face, so that normals stay
// flat) and 36 indices.
dg::MeshObject Box(const std::string& name, int parent, const D3DXVECTOR3& mn, const D3DXVECTOR3& mx) {
  dg::MeshObject o;
  o.name = name;
  o.parent = parent;
  dg::AddBox(o, mn, mx);
  return o;
}

// Googletest builds a fresh fixture for each test. The models are locals of the test or members of
// a derived fixture, so they are destroyed before env and can still release their buffers to its
// device.
class Model : public ::testing::Test {
 protected:
  RecordingEngine env;
  // Goes through the real byte format: the mesh is written as 3DS data and parsed back, so a
  // change in either the writer or the loader can break these tests.
  plat::Result Load(TKXModel& m, const dg::Mesh& mesh, bool flipU = false) {
    return m.LoadFromStream(dg::Write3DS(mesh), flipU);
  }
};

}  // namespace

TEST_F(Model, ParentIndicesBuildTheTree) {
  dg::Mesh mesh;
  // Entry i is the parent of object i: 0 and 4 hang from the root, 1 and 3 from object 0, and 2
  // from object 1.
  const int parents[] = {-1, 0, 1, 0, -1};
  for (int i = 0; i < 5; ++i)
    mesh.objects.push_back(Box("O" + std::to_string(i), parents[i], {float(i), 0, 0}, {float(i) + 1, 1, 1}));
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  // Returns the child indices in stored order and, on every node it is given, checks that
  // ChildCount agrees with the real list.
  auto indices = [](const TObjectTree& n) {
    std::vector<int32_t> r;
    for (const auto& c : n.Children) r.push_back(c->Index);
    EXPECT_EQ(size_t(n.ChildCount), r.size());
    return r;
  };
  const TObjectTree& root = *m.Tree;
  EXPECT_EQ(root.Index, -1);
  EXPECT_EQ(root.Obj, nullptr);
  // ASSERT rather than EXPECT, because the next line indexes into Children and would read past the
  // end of an empty list.
  ASSERT_EQ(indices(root), (std::vector<int32_t>{0, 4}));
  const TObjectTree& n0 = *root.Children[0];
  ASSERT_EQ(indices(n0), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(indices(*n0.Children[0]), (std::vector<int32_t>{2}));
  // The parent link must be the very node that owns the child, which a comparison of indices would
  // not prove.
  EXPECT_EQ(n0.Children[0]->Children[0]->Parent, n0.Children[0].get());
  EXPECT_EQ(n0.Obj, m.Objects[0].get());
}

TEST_F(Model, GeometryIsLocalToThePoseWithReversedIndicesAndNormals) {
  dg::Mesh mesh;
  dg::MeshObject o = Box("BOX", -1, {9, -1, -1}, {11, 1, 1});
  o.position = {{0, {10, 0, 0}}};  // the box's own origin sits at its centre
  mesh.objects = {o};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  const TKXSingleObject& b = *m.Objects[0];
  ASSERT_EQ(b.VertexCount, 24);
  ASSERT_EQ(b.IndexCount, 36);
  for (size_t v = 0; v < 24; ++v) {
    // File vertices are in model space: x = 9 with the pose at 10 becomes local -1, and the world
    // matrix brings it back to 9.
    ExpectVec(b.Vertices[v].Position, o.vertices[v] - D3DXVECTOR3(10, 0, 0));
    ExpectVec(WorldOf(b, v), o.vertices[v]);
    EXPECT_EQ(b.Vertices[v].Diffuse, 0xFFFFFFFFu);
    // Flat faces: every vertex normal is its face's outward axis.
    const D3DXVECTOR3 n = b.Vertices[v].Normal, p = b.Vertices[v].Position;
    EXPECT_NEAR(D3DXVec3Length(&n), 1.0f, kEps);
    // Each corner has coordinates of ±1, so its dot product with the outward axis is 1. A normal
    // pointing inward would give -1.
    EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.99f);
  }
  // The file reversed the faces; the index list is in the game's winding again.
  for (size_t t = 0; t < o.triangles.size(); ++t)
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(b.Indices[3 * t + k], o.triangles[t][k]);
  // Boxes in model space.
  ExpectVec(b.BoxCorners[0], {9, -1, -1});
  ExpectVec(b.BoxCorners[6], {11, 1, 1});
  // Corner 2 lies diagonally across the low-y side from corner 0, and corner 4 sits above corner
  // 0. Code that picks corners by number depends on this order.
  ExpectVec(b.BoxCorners[2], {11, -1, 1});
  ExpectVec(m.BoxCorners[4], {9, 1, -1});
}

TEST_F(Model, GeometryUndoesARotatedScaledFirstPoseAndThePivot) {
  dg::Mesh mesh;
  dg::MeshObject o = Box("BOX", -1, {4, -1, -2}, {6, 3, 2});
  o.position = {{0, {5, 1, 0}}};
  o.rotation = {{0, 0.7f, {0.3f, 1, 0.2f}}};
  o.scale = {{0, {2, 0.5f, 1.5f}}};
  o.pivot = {0.25f, -0.5f, 1};
  mesh.objects = {o};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  const TKXSingleObject& b = *m.Objects[0];
  const D3DXMATRIX& w = b.WorldMatrix;
  // Keeps the test meaningful: with a matrix that does not turn, the round trip below would pass
  // without showing that rotation is undone.
  EXPECT_GT(std::fabs(w._12) + std::fabs(w._13) + std::fabs(w._21), 0.1f) << "the first pose turns";
  ASSERT_EQ(b.VertexCount, 24);
  for (size_t v = 0; v < 24; ++v) {
    // Local = the file vertex in the first pose's own space, less the pivot.
    D3DXVECTOR3 back;
    // WorldMatrix does not contain the pivot, so it has to be added back before the transform can
    // return the file's vertex.
    const D3DXVECTOR3 withPivot = b.Vertices[v].Position + o.pivot;
    D3DXVec3TransformCoord(&back, &withPivot, &w);
    ExpectVec(back, o.vertices[v], 1e-3f);
  }
}

TEST_F(Model, SharedVertexNormalIsTheMeanOfItsFaces) {
  dg::Mesh mesh;
  dg::MeshObject o;
  o.name = "CORNER";
  // Two faces sharing the edge v0-v1: one facing -z, one facing +y.
  o.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {5, 5, 5}};
  o.uvs.assign(5, {0, 0});
  o.triangles = {{0, 1, 3}, {0, 1, 2}};
  mesh.objects = {o};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  const TKXSingleObject& b = *m.Objects[0];
  const float h = std::sqrt(0.5f);
  // The mean of (0, 0, -1) and (0, 1, 0) is (0, 0.5, -0.5), which normalises to (0, 0.707,
  // -0.707). Vertices 2 and 3 belong to one face each and keep that face's normal.
  ExpectVec(b.Vertices[0].Normal, {0, h, -h});
  ExpectVec(b.Vertices[3].Normal, {0, 0, -1});
  ExpectVec(b.Vertices[2].Normal, {0, 1, 0});
  // With no face to average, the sum has length zero. The result must be a plain zero vector, not
  // the NaN that dividing by that length would give.
  ExpectVec(b.Vertices[4].Normal, {0, 0, 0});  // used by no triangle
}

TEST_F(Model, TexCoordsFlipAndFallBack) {
  // (0.25, 0.25) in the file; only the first two vertices have coordinates.
  const Bytes data = File(Object("A", Cat({Vertices({{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}), Faces({{{0, 1, 2}}}),
                                           Ch(0x4140, Cat({U16(2), F32(0.25f), F32(0.25f), F32(1), F32(0)}))})));
  // V is always inverted, 1 - 0.25 = 0.75, while U is inverted only when flip is set. The second
  // pair (1, 0) therefore gives (1, 1), or (0, 1) flipped.
  struct Case {
    bool flip;
    float u0, v0, u1, v1;
  } cases[] = {{false, 0.25f, 0.75f, 1, 1}, {true, 0.75f, 0.75f, 0, 1}};
  for (const auto& c : cases) {
    TKXModel m;
    ASSERT_EQ(m.LoadFromStream(data, c.flip), plat::S_OK);
    const auto& v = m.Objects[0]->Vertices;
    EXPECT_FLOAT_EQ(v[0].U, c.u0);
    EXPECT_FLOAT_EQ(v[0].V, c.v0);
    EXPECT_FLOAT_EQ(v[1].U, c.u1);
    EXPECT_FLOAT_EQ(v[1].V, c.v1);
    // A vertex without coordinates gets exactly 0, 0 in both cases: neither the V inversion nor
    // the flip is applied to the fallback.
    EXPECT_EQ(v[2].U, 0.0f);
    EXPECT_EQ(v[2].V, 0.0f);
  }
}

TEST_F(Model, MaterialFromTheFaceMaterialOrWhite) {
  // Object A names its material in lower case, so the lookup must ignore case. Object B names one
  // that is not defined and must fall back to white.
  const Bytes data = File(Cat({Material("ORANGE", 255, 128, 0),
                               Object("A", Cat({Vertices({{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}),
                                                Faces({{{0, 1, 2}}}, FaceMaterial("orange"))})),
                               Object("B", Cat({Vertices({{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}),
                                                Faces({{{0, 1, 2}}}, FaceMaterial("NOSUCH"))}))}));
  TKXModel m;
  ASSERT_EQ(m.LoadFromStream(data, false), plat::S_OK);
  const D3DMATERIAL8& a = m.Objects[0]->Material;
  EXPECT_FLOAT_EQ(a.Diffuse.r, 1.0f);
  // 128 / 255 = 0.50196.
  EXPECT_NEAR(a.Diffuse.g, 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(a.Diffuse.b, 0.0f);
  EXPECT_FLOAT_EQ(a.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(a.Ambient.g, a.Diffuse.g);
  EXPECT_EQ(a.Specular.r + a.Emissive.r + a.Power, 0.0f);
  const D3DMATERIAL8& b = m.Objects[1]->Material;
  for (float c : {b.Diffuse.r, b.Diffuse.g, b.Diffuse.b, b.Diffuse.a, b.Ambient.r, b.Ambient.a}) EXPECT_EQ(c, 1.0f);
}

TEST_F(Model, BuffersHoldTheVerticesAndIndices) {
  dg::Mesh mesh;
  mesh.objects = {Box("A", -1, {0, 0, 0}, {1, 1, 1}), Box("B", 0, {2, 0, 0}, {3, 1, 1})};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  for (const auto& o : m.Objects) {
    ASSERT_TRUE(o->VertexBuffer);
    ASSERT_TRUE(o->IndexBuffer);
    D3DVERTEXBUFFER_DESC vd{};
    o->VertexBuffer->GetDesc(&vd);
    // 24 vertices of 36 bytes each, 864 in total.
    EXPECT_EQ(vd.Size, 24u * 36u);
    EXPECT_EQ(vd.FVF, 0x152u);
    EXPECT_EQ(vd.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(vd.Usage, uint32_t(D3DUSAGE_WRITEONLY));
    // A raw byte comparison, so the vertex struct must have no padding and keep the same field
    // order as the buffer.
    EXPECT_EQ(std::memcmp(o->VertexBuffer->Data(), o->Vertices.data(), vd.Size), 0);
    D3DINDEXBUFFER_DESC id{};
    o->IndexBuffer->GetDesc(&id);
    // Indices are 16 bits wide, so one object can address at most 65,536 vertices.
    EXPECT_EQ(id.Size, 36u * 2u);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(id.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(std::memcmp(o->IndexBuffer->Data(), o->Indices.data(), id.Size), 0);
  }
}

TEST_F(Model, LoadFailures) {
  dg::Mesh mesh;
  mesh.objects = {Box("A", -1, {0, 0, 0}, {1, 1, 1})};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  // A refused second load must leave the first model intact, hence the unchanged object count on
  // the next line.
  EXPECT_EQ(Load(m, mesh), plat::E_FAIL);  // loaded already
  EXPECT_EQ(m.ObjectCount, 1);
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"not 3DS", Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
      {"no object", File({})},
      {"object without vertices", File(Object("A", {}))},
      {"face naming a vertex that is not there", File(Object("A", Cat({Vertices({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}), Faces({{{0, 1, 3}}})})))},
      {"name without terminator", File(Ch(0x4000, Bytes(300, 'A')))},
  };
  for (const auto& c : cases) {
    TKXModel f;
    // Accepts any failure code; what matters is that the model stays unloaded and that the calls
    // below tolerate it.
    EXPECT_TRUE(plat::Failed(f.LoadFromStream(c.data, false))) << c.what;
    EXPECT_FALSE(f.Loaded) << c.what;
    f.Render(false, false, false);  // draws nothing, no error
    EXPECT_FALSE(f.RayHitTest(true, {{0, 0, -10}, {0, 0, 1}}, -1, nullptr)) << c.what;
  }
}

TEST_F(Model, AChainDeeperThanTheLimitIsRefusedWithoutExhaustingTheStack) {
  auto chain = [](int n) {
    dg::Mesh mesh;
    for (int i = 0; i < n; ++i) {
      dg::MeshObject o;
      o.name = "C" + std::to_string(i);
      o.parent = i - 1;  // each the child of the one before
      // An object without vertices is refused for that reason alone, so each link carries one
      // small triangle and depth stays the thing being tested.
      o.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      o.triangles = {{0, 1, 2}};
      mesh.objects.push_back(std::move(o));
    }
    return mesh;
  };
  TKXModel deep;
  EXPECT_EQ(Load(deep, chain(30000)), plat::E_FAIL);
  EXPECT_FALSE(deep.Loaded);
  TKXModel limit;
  // The limit is inclusive: a chain of exactly MaxTreeDepth objects loads and one more is refused.
  EXPECT_EQ(Load(limit, chain(MaxTreeDepth)), plat::S_OK);
  TKXModel over;
  EXPECT_EQ(Load(over, chain(MaxTreeDepth + 1)), plat::E_FAIL);
}

TEST_F(Model, RenderDrawsEveryObjectAndSwitchesAlphaOffAfterwards) {
  dg::Mesh mesh;
  mesh.objects = {Box("A", -1, {0, 0, 0}, {1, 1, 1}), Box("B", -1, {2, 0, 0}, {3, 1, 1})};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  D3DXMATRIX place;
  D3DXMatrixTranslation(&place, 5, 6, 7);
  m.SetMatrix(place);
  // SetMatrix also publishes the placement as the engine's world matrix, besides updating the
  // objects.
  EXPECT_EQ(Engine->WorldMatrix, place);
  env.device->ClearTrace();
  m.Render(false, false, true);
  EXPECT_EQ(env.rec->TraceLines("DrawIndexedPrimitive").size(), 2u);
  // Starts at a value no state should have, so a GetRenderState that wrote nothing could not pass
  // for 0.
  uint32_t v = 99;
  env.device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  env.device->GetRenderState(D3DRS_ALPHATESTENABLE, &v);
  EXPECT_EQ(v, 0u);
  env.device->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 1u);
  env.device->GetRenderState(D3DRS_DESTBLEND, &v);
  EXPECT_EQ(v, uint32_t(D3DBLEND_INVSRCALPHA));
  env.device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &v);
  EXPECT_EQ(v, uint32_t(D3DMCS_MATERIAL));
  D3DMATRIX world;
  env.device->GetTransform(D3DTS_WORLD, &world);
  // Objects are drawn in index order, each setting its own world transform, so the last one's
  // matrix is left on the device.
  EXPECT_EQ(D3DXMATRIX(world), m.Objects[1]->WorldMatrix);
  EXPECT_EQ(env.device->GetVertexShader(), 0x152u);

  // With material: the object's own material reaches the device.
  m.Render(false, true, false);
  D3DMATERIAL8 mat{};
  env.device->GetMaterial(&mat);
  EXPECT_EQ(mat.Diffuse.r, 1.0f);
}

// ---------------------------------------------------------------- animation

class Lever : public Model {
 protected:
  void SetUp() override {
    dg::LeverSpec s;
    s.hinge = {50, -20, -30};
    spec = s;
    ASSERT_EQ(Load(m, dg::MakeLever(s)), plat::S_OK);
    // Places the model at the origin, so world and model coordinates coincide in the lever tests.
    m.SetMatrix(*D3DXMatrixIdentity(&id));
  }
  // Where the knob's centre is after the pose of the last SetFrame.
  D3DXVECTOR3 KnobCentre() {
    // SetFrame alone does not move the world matrices, so the pose is placed here first. Calling
    // this helper therefore changes the model.
    D3DXMATRIX ident;
    m.SetMatrix(*D3DXMatrixIdentity(&ident));
    const TKXSingleObject& k = *m.Objects[2];
    D3DXVECTOR3 zero(0, 0, 0), p;
    return *D3DXVec3TransformCoord(&p, &zero, &k.WorldMatrix);
  }
  // The arm starts straight up from the hinge and turns about x. At -50 degrees its tip is at y =
  // 0.643 and z = -0.766 arm lengths, so a pull comes towards negative z.
  D3DXVECTOR3 Expected(float degrees) {
    D3DXMATRIX r;
    D3DXMatrixRotationX(&r, degrees * D3DX_PI / 180);
    D3DXVECTOR3 up(0, spec.armLength, 0), p;
    return spec.hinge + *D3DXVec3TransformCoord(&p, &up, &r);
  }
  TKXModel m;
  dg::LeverSpec spec;
  D3DXMATRIX id;
};

TEST_F(Lever, FramesGiveThePullAndTheRestPose) {
  EXPECT_EQ(m.RangeStart, 0.0f);
  EXPECT_EQ(m.RangeEnd, 100.0f);
  // Frames outside the range wrap: -25 is read as 75, which is -25 degrees, and 150 as 50, the
  // full pull.
  struct Case {
    float frame, degrees;
  } cases[] = {{0, 0}, {25, -25}, {50, -50}, {75, -25}, {100, 0}, {-25, -25}, {150, -50}};
  for (const auto& c : cases) {
    m.SetFrame(c.frame);
    EXPECT_GE(m.Phase, 0.0f);
    EXPECT_LT(m.Phase, 1.0f);
    ExpectVec(KnobCentre(), Expected(c.degrees), 1e-3f);
  }
  m.SetFrame(100);
  EXPECT_EQ(m.Phase, 0.0f);  // wraps to RangeStart
  m.SetFrame(-25);
  // -25 / 100 = -0.25, plus one whole turn = 0.75.
  EXPECT_FLOAT_EQ(m.Phase, 0.75f);
}

TEST_F(Lever, PoseReachesTheWorldOnlyAtSetMatrixAndPickingFollowsIt) {
  const D3DXVECTOR3 restKnob = Expected(0);
  m.SetFrame(50);
  // Not yet placed: the knob still is where it was.
  D3DXVECTOR3 zero(0, 0, 0), p;
  ExpectVec(*D3DXVec3TransformCoord(&p, &zero, &m.Objects[2]->WorldMatrix), restKnob, 1e-3f);
  // A ray at the resting knob from the front hits before the pose is placed, misses after.
  const TPickRay ray{restKnob - D3DXVECTOR3(0, 0, 100), {0, 0, 1}};
  EXPECT_TRUE(m.RayHitTest(true, ray, 2, nullptr));
  m.SetMatrix(id);
  EXPECT_FALSE(m.RayHitTest(true, ray, 2, nullptr));
  const TPickRay pulled{Expected(-50) - D3DXVECTOR3(0, 0, 100), {0, 0, 1}};
  EXPECT_TRUE(m.RayHitTest(true, pulled, -1, nullptr));
  TRayHit hit;
  ASSERT_TRUE(m.RayHitTest(true, pulled, 2, &hit));
  // The ray runs along z through the knob's centre, so it meets the near side one radius earlier.
  // The tolerance allows for a surface of flat triangles.
  EXPECT_NEAR(hit.Position.z, Expected(-50).z - spec.knobRadius, 0.2f);
  EXPECT_LT(hit.Normal.z, -0.9f);
}

TEST_F(Model, TrackRules) {
  // Position keys at 0 and 50 in a range 0..100; scale has one key.
  dg::Mesh mesh;
  dg::MeshObject o = Box("A", -1, {-1, -1, -1}, {1, 1, 1});
  o.position = {{0, {0, 0, 0}}, {50, {10, 0, 0}}};
  o.scale = {{0, {2, 2, 2}}};
  mesh.objects = {o};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  TKXSingleObject& a = *m.Objects[0];
  m.SetFrame(25);
  ExpectVec(a.Position, {5, 0, 0});  // t = 0.5 between the keys
  ExpectVec(a.Scale, {2, 2, 2});
  m.SetFrame(10);
  // 10 / 50 = 0.2 of the way from 0 to 10.
  ExpectVec(a.Position, {2, 0, 0});
  m.SetFrame(80);  // past the last key: the value of the previous evaluation stays
  ExpectVec(a.Position, {2, 0, 0});
  // Overwrites the scale by hand, so the next SetFrame would reveal a track that writes its single
  // key.
  a.Scale = D3DXVECTOR3(3, 3, 3);
  m.SetFrame(30);
  ExpectVec(a.Scale, {3, 3, 3});  // a single key never sets the pose
}

TEST_F(Model, AdvanceAnimationFollowsFrameTimeAndEvaluatesAtMostEvery20ms) {
  dg::Mesh mesh;
  dg::MeshObject o = Box("A", -1, {-1, -1, -1}, {1, 1, 1});
  o.position = {{0, {0, 0, 0}}, {100, {100, 0, 0}}};
  mesh.objects = {o};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  Engine->FrameDelta = 0.4f;  // 0.4 s x 25 frames/s = 10 frames = phase 0.1
  Engine->TotalTime = 0.01f;
  m.AdvanceAnimation(false, 1);
  EXPECT_NEAR(m.Phase, 0.1f, 1e-6f);
  ExpectVec(m.Objects[0]->Position, {0, 0, 0});  // 0 + 0.02 is not before 0.01: not due
  Engine->TotalTime = 0.05f;
  // Speed -2 moves 20 frames back, to phase 0.9 and frame 90. This time 0 + 0.02 is before 0.05,
  // so the pose is evaluated too.
  m.AdvanceAnimation(false, -2);
  EXPECT_NEAR(m.Phase, 0.9f, 1e-5f);  // 0.1 - 0.2 wraps
  ExpectVec(m.Objects[0]->Position, {90, 0, 0}, 1e-2f);
  // The evaluation stores the current time, from which the next 20 ms are counted.
  EXPECT_EQ(m.LastEvalTime, 0.05f);
}

// ---------------------------------------------------------------- picking

TEST_F(Model, PreciseHitIsTheFirstInIndexOrderAndOneSided) {
  dg::Mesh mesh;
  dg::MeshObject o;
  o.name = "TWO";
  // Two quads facing -z on the ray: the farther one (z = 10) comes first.
  dg::AddQuad(o, {-1, 1, 10}, {1, 1, 10}, {1, -1, 10}, {-1, -1, 10});
  // The nearer quad, deliberately second in the index list.
  dg::AddQuad(o, {-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {-1, -1, 5});
  mesh.objects = {o};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  D3DXMATRIX place;
  m.SetMatrix(*D3DXMatrixTranslation(&place, 0, 0, 100));
  TRayHit hit;
  ASSERT_TRUE(m.RayHitTest(true, {{0.25f, 0.5f, 0}, {0, 0, 2}}, -1, &hit));
  // The hit is in world space: the farther quad's 10 plus the placement's 100. A nearest-hit
  // search would give 105. The direction's length of 2 does not affect the point.
  ExpectVec(hit.Position, {0.25f, 0.5f, 110});
  ExpectVec(hit.Normal, {0, 0, -1});
  EXPECT_TRUE(m.RayHitTest(true, {{0.25f, 0.5f, 0}, {0, 0, 2}}, 0, nullptr));
  EXPECT_FALSE(m.RayHitTest(true, {{0.25f, 0.5f, 200}, {0, 0, -1}}, -1, &hit));  // from behind
  EXPECT_FALSE(m.RayHitTest(true, {{5, 0.5f, 0}, {0, 0, 1}}, -1, &hit));
  // An index equal to the object count must give a miss, not a read past the list, in both the
  // precise and the coarse test.
  EXPECT_FALSE(m.RayHitTest(true, {{0, 0, 0}, {0, 0, 1}}, 1, nullptr));  // ObjectIndex = ObjectCount
  EXPECT_FALSE(m.RayHitTest(false, {{0, 0, 0}, {0, 0, 1}}, 1, nullptr));
}

TEST_F(Model, CoarseTestUsesTheBoxesWhereTheyAreNow) {
  dg::Mesh mesh;
  dg::MeshObject a = Box("A", -1, {9, -1, -1}, {11, 1, 1});
  a.position = {{0, {10, 0, 0}}};
  mesh.objects = {a};
  TKXModel m;
  ASSERT_EQ(Load(m, mesh), plat::S_OK);
  D3DXMATRIX place;
  m.SetMatrix(*D3DXMatrixTranslation(&place, 0, 50, 0));
  // The placed box spans y from 49 to 51, so the first ray meets it and the second aims where it
  // was before SetMatrix.
  const TPickRay at{{10, 50, -100}, {0, 0, 1}}, old{{10, 0, -100}, {0, 0, 1}};
  // -1 asks about the whole model and 0 about its single object; both answers must follow the
  // placement.
  for (int32_t index : {-1, 0}) {
    EXPECT_TRUE(m.RayHitTest(false, at, index, nullptr)) << index;
    EXPECT_FALSE(m.RayHitTest(false, old, index, nullptr)) << index;
  }
  // Through the gap beside a corner the box test misses where the triangles do too.
  EXPECT_FALSE(m.RayHitTest(false, {{12, 50, -100}, {0, 0, 1}}, -1, nullptr));
}

TEST_F(Model, LoadFromFileDeciphersTheGeneratedWall) {
  // The model paths below are relative, so the current directory has to be set before they are
  // opened.
  ASSERT_TRUE(plat::SetCurrentDir(KK_DATAS_DIR));
  TKXModel m;
  ASSERT_EQ(m.LoadFromFile("MESHES\\WAND.ZQM", 1, FixedBaseSeed, false, true, false), plat::S_OK);
  // The number of objects is up to the generator, so only a non-empty model is required.
  EXPECT_GE(m.ObjectCount, 1);
  TKXModel missing;
  EXPECT_EQ(missing.LoadFromFile("MESHES\\NOSUCH.ZQM", 1, FixedBaseSeed, false, true, false), plat::E_FAIL);
  // The wrong seed deciphers to noise: no 3DS data.
  TKXModel wrong;
  EXPECT_EQ(wrong.LoadFromFile("MESHES\\WAND.ZQM", 1, FixedBaseSeed + 1, false, true, false), plat::E_FAIL);
}
