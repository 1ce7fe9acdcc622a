// The 3DS reader: chunk tables, conversions, tracks, failure rules and its bounds on
// malformed data; and the generator's writer read back by it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "datagen/model/mesh3ds.h"
#include "datagen/model/modeller.h"
#include "framework/u_Encrypt.h"
#include "support/mesh_fixtures.h"
#include "framework/u_kx3dsloader.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

using namespace fixture3ds;

// Takes the bytes by value, so the caller's data stays whole, and drops the last n of them. n must
// not exceed the size, or the start of the erased range would lie before the data.
Bytes Cut(Bytes b, size_t n) {
  b.erase(b.end() - std::ptrdiff_t(n), b.end());
  return b;
}

// Runs one load when constructed and keeps both the outcome and the model. The path is empty
// because the bytes come from memory through the third argument. The reader is gone before a test
// looks at m, so the checks see only what the load left in the model.
struct Load {
  T3DModel m;
  bool ok = false;
  explicit Load(const Bytes& data) {
    T3DSLoader reader;
    ok = reader.LoadModel(m, "", &data);
  }
};

// The components are compared within four float steps, not bit for bit, so rounding in a
// conversion doesn't fail a test but a wrong axis does.
void ExpectVec(const D3DXVECTOR3& a, float x, float y, float z) {
  EXPECT_FLOAT_EQ(a.x, x);
  EXPECT_FLOAT_EQ(a.y, y);
  EXPECT_FLOAT_EQ(a.z, z);
}

// Every count agrees with its array, whatever the input was.
void ExpectConsistent(const T3DModel& m) {
  // A failing ASSERT returns from this helper only; the calling test goes on. It stands before the
  // loops so that a wrong count is reported first.
  ASSERT_EQ(size_t(m.ObjectCount), m.Objects.size());
  ASSERT_EQ(size_t(m.MaterialCount), m.Materials.size());
  for (const auto& o : m.Objects) {
    EXPECT_EQ(size_t(o.VertexCount), o.Vertices.size());
    EXPECT_EQ(size_t(o.FaceCount), o.Faces.size());
    EXPECT_EQ(size_t(o.TexCoordCount), o.TexCoords.size());
    EXPECT_EQ(o.PositionKeyCount, o.PositionKeys.size());
    EXPECT_EQ(o.RotationKeyCount, o.RotationKeys.size());
    EXPECT_EQ(o.ScaleKeyCount, o.ScaleKeys.size());
    // 254 characters is the longest name the reader keeps, for objects and materials alike; the
    // tests on names below probe both sides of that limit.
    EXPECT_LE(o.Name.size(), 254u);
  }
  for (const auto& mat : m.Materials) EXPECT_LE(mat.Name.size(), 254u);
}

}  // namespace

// One small file passes through the editor and keyframer parts together, so a reader that loses
// its place in one table also fails the checks on the tables after it. The values in each vector
// differ, which makes an exchanged axis show.
TEST(Reader3DS, ConvertsAxesAndWindingAndReadsTheTables) {
  const Bytes data = File(Cat({Material("Red", 255, 128, 0),
                               Object("BOX", Cat({Vertices({{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}}),
                                                  Faces({{{0, 1, 2}}}, FaceMaterial("RED")),
                                                  Ch(0x4140, Cat({U16(2), F32(0.25f), F32(0.75f), F32(1), F32(0), F32(9)})),
                                                  Ch(0x4160, Bytes(48, 0))}))}),
                          Keyframer(Cat({Ch(0xB008, Cat({U32(10), U32(90)})),
                                         Ch(0xB002, Cat({NodeHeader("BOX", 0xFFFF), Ch(0xB013, Vec(1, 2, 3)),
                                                         Track(0xB020, 1, VecKey(0, 5, 6, 7)),
                                                         Track(0xB022, 1, VecKey(0, 1, 2, 3))}))})));
  Load l(data);
  ASSERT_TRUE(l.ok);
  ExpectConsistent(l.m);
  ASSERT_EQ(l.m.ObjectCount, 1);
  const T3DObject& o = l.m.Objects[0];
  EXPECT_EQ(o.Name, "BOX");
  ASSERT_EQ(o.VertexCount, 3);
  // File y and z change places: (1, 2, 3) in the file is (1, 3, 2) in the model. The pivot,
  // position keys and scale keys below follow the same rule.
  ExpectVec(o.Vertices[0], 1, 3, 2);
  ExpectVec(o.Vertices[2], 7, 9, 8);
  ASSERT_EQ(o.FaceCount, 1);
  // Exchanging two axes mirrors the mesh, which would turn its faces inside out. Reversing the
  // corner order from 0, 1, 2 to 2, 1, 0 makes up for that.
  EXPECT_EQ(o.Faces[0], (std::array<int32_t, 3>{2, 1, 0}));
  ASSERT_EQ(o.TexCoordCount, 2);  // the stray float after the two pairs is passed over
  EXPECT_EQ(o.TexCoords[0], (std::array<float, 2>{0.25f, 0.75f}));
  EXPECT_EQ(o.MaterialIndex, 0);  // the group inside the face list, case ignored
  ASSERT_EQ(l.m.MaterialCount, 1);
  EXPECT_EQ(l.m.Materials[0].Name, "Red");
  EXPECT_EQ(l.m.Materials[0].Color, (std::array<uint8_t, 3>{255, 128, 0}));
  EXPECT_EQ(l.m.StartFrame, 10.0f);
  EXPECT_EQ(l.m.EndFrame, 90.0f);
  // The parent number 0xFFFF in the node header means no parent and is read as -1.
  EXPECT_EQ(o.ParentIndex, -1);
  ExpectVec(o.Pivot, 1, 3, 2);
  ASSERT_EQ(o.PositionKeyCount, 1);
  ExpectVec(o.PositionKeys[0].Value, 5, 7, 6);
  ExpectVec(o.ScaleKeys[0].Value, 1, 3, 2);
  // The node has no rotation track, and the reader adds no neutral key of its own.
  EXPECT_EQ(o.RotationKeyCount, 0);
}

// The three bad inputs are a wrong first id, no data at all, and three bytes that hold the right
// id but break off inside the length. Each must give false with no object in the model.
TEST(Reader3DS, NotAMainChunkFailsAndLeavesTheModel) {
  const Bytes good = File(Object("A", Vertices({{{1, 1, 1}}})));
  Bytes other = good;
  other[0] = 0x3D;  // 0x4D3D
  for (const Bytes& data : {other, Bytes{}, Bytes{0x4D, 0x4D, 0x10}}) {
    Load l(data);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.m.ObjectCount, 0);
  }
  T3DModel m;
  T3DSLoader reader;
  // With a null data pointer the reader goes to the path, and a file that can't be opened is
  // reported as false like any other failed load.
  EXPECT_FALSE(reader.LoadModel(m, "/nonexistent/MESH.ZQM", nullptr));
}

TEST(Reader3DS, FirstEditorSubChunkIsAlwaysPassedOver) {
  // No dummy: the material, which comes first, is lost; the object after it is read.
  const Bytes data = Ch(0x4D4D, Ch(0x3D3D, Cat({Material("M"), Object("A", {}), Object("B", {})})));
  Load l(data);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.m.MaterialCount, 0);
  ASSERT_EQ(l.m.ObjectCount, 2);
  // Here the first sub-chunk is an object, and it is lost just as the material was: the skip goes
  // by position, not by chunk type.
  Load l2(Ch(0x4D4D, Ch(0x3D3D, Cat({Object("A", {}), Object("B", {})}))));
  ASSERT_EQ(l2.m.ObjectCount, 1);
  EXPECT_EQ(l2.m.Objects[0].Name, "B");
}

// The index starts at 0 and is set by each material group in turn, looking only among the
// materials read so far. With "x" and "steel" read, STEEL gives 1; a name not found gives -1.
// While the material list is still empty, the lookup leaves the 0 alone, so the order of chunks in
// the file decides the result.
TEST(Reader3DS, FaceMaterialLookup) {
  struct Case {
    const char* what;
    Bytes editor;
    int32_t index;
  } cases[] = {
      {"upper case group finds lower case material", Cat({Material("x"), Material("steel"), Object("A", Faces({}, FaceMaterial("STEEL")))}), 1},
      {"material later in the file", Cat({Material("x"), Object("A", Faces({}, FaceMaterial("LATER"))), Material("LATER")}), -1},
      {"no material yet: index kept", Cat({Object("A", Faces({}, FaceMaterial("LATER"))), Material("LATER")}), 0},
      {"no group keeps 0", Cat({Material("x"), Material("y"), Object("A", Faces({}))}), 0},
      {"a later group replaces", Cat({Material("x"), Material("y"), Object("A", Cat({Faces({}, FaceMaterial("Y")), FaceMaterial("x")}))}), 0},
      {"a later unknown group gives -1", Cat({Material("x"), Object("A", Cat({Faces({}, FaceMaterial("X")), FaceMaterial("z")}))}), -1},
      {"only a-z fold", Cat({Material("\xe4"), Object("A", Faces({}, FaceMaterial("\xc4")))}), -1},
  };
  for (const auto& c : cases) {
    Load l(File(c.editor));
    ASSERT_TRUE(l.ok) << c.what;
    // The object is indexed on the next line, so a missing one has to stop the test here.
    ASSERT_EQ(l.m.ObjectCount, 1) << c.what;
    EXPECT_EQ(l.m.Objects[0].MaterialIndex, c.index) << c.what;
  }
}

TEST(Reader3DS, KeyframerNodesAndTracks) {
  const float h = D3DX_PI / 2;
  // Two names differ only in case, so a node matched without regard to case would put its tracks
  // on the wrong object. LONE gets no node and shows the defaults.
  const Bytes objects = Cat({Object("Arm", {}), Object("arm", {}), Object("LONE", {})});
  const Bytes nodes = Cat({
      // Case counts: this node belongs to the second object.
      Ch(0xB002, Cat({NodeHeader("arm", 0),
                      Track(0xB020, 3, Cat({VecKey(0, 1, 2, 3), VecKey(10, 4, 5, 6), VecKey(0, 7, 8, 9)})),
                      Track(0xB021, 3, Cat({RotKey(0, h, 0, 0, 1), RotKey(65536 + 20, h, 1, 0, 0), RotKey(30, 0, 1, 0, 0)})),
                      Track(0xB022, 65536 + 1, Cat({VecKey(5, 2, 2, 2), VecKey(6, 3, 3, 3)}))})),
      // No such object: its pivot and tracks change nothing, and the next node is read.
      Ch(0xB002, Cat({NodeHeader("NOBODY", 0), Ch(0xB013, Vec(9, 9, 9)), Track(0xB020, 1, VecKey(0, 9, 9, 9))})),
      Ch(0xB002, Cat({NodeHeader("Arm", 0xFFFF), Track(0xB020, 1, VecKey(1, 1, 1, 1))})),
  });
  Load l(File(objects, Keyframer(nodes)));
  ASSERT_TRUE(l.ok);
  ExpectConsistent(l.m);
  const T3DObject &a = l.m.Objects[0], &b = l.m.Objects[1], &lone = l.m.Objects[2];
  EXPECT_EQ(a.ParentIndex, -1);
  // The node for "Arm" comes last, after one that names no object, so its single key also proves
  // that the unknown node was stepped over in full.
  ASSERT_EQ(a.PositionKeyCount, 1);
  EXPECT_EQ(a.PositionKeys[0].Frame, 1);
  EXPECT_EQ(b.ParentIndex, 0);
  // The second key at frame 0 replaced the first in place.
  ASSERT_EQ(b.PositionKeyCount, 2);
  // Three keys were stored, at frames 0, 10 and 0. The last overwrites the first, leaving two keys
  // still in frame order.
  EXPECT_EQ(b.PositionKeys[0].Frame, 0);
  ExpectVec(b.PositionKeys[0].Value, 7, 9, 8);
  EXPECT_EQ(b.PositionKeys[1].Frame, 10);
  // Frame numbers and counts keep their low 16 bits.
  ASSERT_EQ(b.RotationKeyCount, 3);
  // The file holds 65536 + 20, of which 20 remains.
  EXPECT_EQ(b.RotationKeys[1].Frame, 20);
  // The count 65536 + 1 becomes 1, so the second scale key in the track is never taken.
  ASSERT_EQ(b.ScaleKeyCount, 1);
  EXPECT_EQ(b.ScaleKeys[0].Frame, 5);
  // Rotations: axis y/z exchanged; each cumulative is this key's turn after the one before.
  D3DXMATRIX m0, m1, rx, ry;
  // The turns are compared as matrices because a quaternion and its negative stand for the same
  // rotation and would differ component by component.
  D3DXMatrixRotationQuaternion(&m0, &b.RotationKeys[0].Cumulative);
  D3DXMatrixRotationY(&ry, h);  // file axis z is the game's y
  D3DXMatrixRotationX(&rx, h);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m0.data()[i], ry.data()[i], 1e-6f);
  D3DXMatrixRotationQuaternion(&m1, &b.RotationKeys[1].Cumulative);
  const D3DXMATRIX expect = rx * ry;  // key 1's own turn applied first
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m1.data()[i], expect.data()[i], 1e-6f);
  // Its angle is 0, so the accumulated turn must be carried over unchanged, not reset to the key's
  // own.
  EXPECT_EQ(b.RotationKeys[2].Cumulative, b.RotationKeys[1].Cumulative);  // a zero turn
  // An object without a node.
  EXPECT_EQ(lone.ParentIndex, 0);
  EXPECT_EQ(lone.PositionKeyCount + lone.RotationKeyCount + lone.ScaleKeyCount, 0);
  ExpectVec(lone.Pivot, 0, 0, 0);
}

// Each of the two flag bits set in 0x09 adds one float before the value. A reader that ignored
// them would take 0.5, 0.5, 1 as the position and then start the second key eight bytes early,
// which is why both keys are checked.
TEST(Reader3DS, SplineValuesAnnouncedByKeyFlagsArePassedOver) {
  // The flags announce tension and ease-to: two Singles between the flag word and the value.
  Bytes key0 = Cat({U32(0), U16(0x09), F32(0.5f), F32(0.5f), Vec(1, 2, 3)});
  Load l(File(Object("A", {}), Keyframer(Ch(0xB002, Cat({NodeHeader("A", 0xFFFF), Track(0xB020, 2, Cat({key0, VecKey(5, 4, 5, 6)}))})))));
  ASSERT_TRUE(l.ok);
  const T3DObject& o = l.m.Objects[0];
  ASSERT_EQ(o.PositionKeyCount, 2);
  ExpectVec(o.PositionKeys[0].Value, 1, 3, 2);
  ExpectVec(o.PositionKeys[1].Value, 4, 6, 5);
}

TEST(Reader3DS, NamesWithoutTerminatorFailButMaterialNamesAreCut) {
  // One character more than a name may have.
  const std::string longName(255, 'N');
  // For object, face material and node names the whole load fails when no zero byte turns up
  // within the limit or the chunk. In the last case the header of the following chunk does contain
  // a zero byte, so a search that ran on past the chunk's end would find a terminator and wrongly
  // succeed.
  struct Case {
    const char* what;
    Bytes data;
  } fails[] = {
      {"object name", File(Ch(0x4000, Bytes(longName.begin(), longName.end())))},
      {"face material name", File(Cat({Material("M"), Object("A", Faces({}, Ch(0x4130, Bytes(300, 'x'))))}))},
      {"node name", File(Object("A", {}), Keyframer(Ch(0xB002, Ch(0xB010, Bytes(255, 'A')))))},
      {"name runs past the end of the data", Cat({U16(0x4D4D), U32(100), Ch(0x3D3D, Ch(0x3D3E, {})), U16(0x4000), U32(50), Bytes{'A', 'B'}})},
      {"name runs past the end of its chunk", File(Cat({Ch(0x4000, Bytes{'A', 'B'}), Ch(0x0001, Str("C"))}))},
  };
  for (const auto& c : fails) EXPECT_FALSE(Load(c.data).ok) << c.what;

  // 254 characters fit an object name; a material name is cut there and the rest of its body skipped.
  Load ok(File(Cat({Ch(0xAFFF, Cat({Ch(0xA000, Bytes(400, 'm')), Ch(0xA020, Ch(0x0011, {1, 2, 3}))})),
                    Object(std::string(254, 'o'), {})})));
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ok.m.Materials[0].Name, std::string(254, 'm'));
  // The colour chunk follows the 400-byte name, so it reads correctly only if the reader went on
  // from the end of the name chunk, not from where the name was cut.
  EXPECT_EQ(ok.m.Materials[0].Color, (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(ok.m.Objects[0].Name.size(), 254u);
}

TEST(Reader3DS, DiffuseColourReadsOnlyItsFirstSubChunkAndStaysInThreeBytes) {
  struct Case {
    const char* what;
    Bytes colour;
    std::array<uint8_t, 3> expect;
  } cases[] = {
      {"24-bit then gamma-corrected", Cat({Ch(0x0011, {10, 20, 30}), Ch(0x0012, {40, 50, 60})}), {10, 20, 30}},
      {"float colour", Ch(0x0010, Cat({F32(1), F32(0.5f), F32(-3)})), {255, 128, 0}},
      {"24-bit with a longer body", Ch(0x0011, {7, 8, 9, 10, 11, 12, 13}), {7, 8, 9}},
      {"24-bit too short", Ch(0x0011, {7}), {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Load l(File(Cat({Ch(0xAFFF, Cat({Ch(0xA020, c.colour), Ch(0xA000, Str("AFTER"))})), Object("A", {})})));
    ASSERT_TRUE(l.ok) << c.what;
    EXPECT_EQ(l.m.Materials[0].Color, c.expect) << c.what;
    // The name stands after the colour chunk, so it shows that the reader continued at that
    // chunk's end, however much or little of the body it used.
    EXPECT_EQ(l.m.Materials[0].Name, "AFTER") << c.what;
    EXPECT_EQ(l.m.ObjectCount, 1) << c.what;
  }
}

// A wrong length or count is no failure: the load succeeds with what fits. A count of 60000 over
// 24 bytes yields two vertices of 12 bytes each, and a length of 5000 is held to the enclosing
// mesh, so object B after it is still found. A length below the six bytes of a chunk header gives
// no place to go on from, so reading of that level ends and B is not reached.
TEST(Reader3DS, MalformedLengthsAndCountsStayInsideTheirChunks) {
  struct Case {
    const char* what;
    Bytes data;
    int objects;
    int vertices;  // of the first object, -1 not checked
  } cases[] = {
      {"vertex count larger than its chunk", File(Object("A", Ch(0x4110, Cat({U16(60000), Vec(1, 2, 3), Vec(4, 5, 6)})))), 1, 2},
      {"vertex chunk longer than its mesh", File(Cat({Object("A", ChLen(0x4110, 5000, Cat({U16(1), Vec(1, 2, 3)}))), Object("B", {})})), 2, 1},
      {"face count larger than its chunk", File(Object("A", Cat({Vertices({{{0, 0, 0}}}), Ch(0x4120, Cat({U16(9999), U16(0), U16(0), U16(0), U16(0)}))}))), 1, 1},
      {"main chunk longer than the data", Cat({U16(0x4D4D), U32(0x7FFFFFFF), Ch(0x3D3D, Cat({Ch(0x3D3E, {}), Object("A", Vertices({{{1, 1, 1}}}))}))}), 1, 1},
      {"chunk of length 0", File(Cat({Object("A", {}), ChLen(0x1234, 0, {}), Object("B", {})})), 1, -1},
      {"chunk of length 5", File(Cat({Object("A", {}), ChLen(0x4000, 5, {}), Object("B", {})})), 1, -1},
      {"truncated inside a vertex list", Cut(File(Object("A", Vertices({{{1, 2, 3}}, {{4, 5, 6}}}))), 7), 1, 1},
      {"track count larger than its chunk", File(Object("A", {}), Keyframer(Ch(0xB002, Cat({NodeHeader("A", 0xFFFF), Track(0xB021, 0xFFFF, RotKey(0, 1, 0, 1, 0))})))), 1, 0},
      {"frame range too short", File(Object("A", {}), Keyframer(Ch(0xB008, U32(5)))), 1, 0},
      {"node header without parent", File(Object("A", {}), Keyframer(Ch(0xB002, Ch(0xB010, Str("A"))))), 1, 0},
  };
  // The counts are compared with their arrays before the first object is touched, since an
  // announced count kept by mistake would lead later code past the end of the array.
  for (const auto& c : cases) {
    Load l(c.data);
    EXPECT_TRUE(l.ok) << c.what;
    ExpectConsistent(l.m);
    EXPECT_EQ(l.m.ObjectCount, c.objects) << c.what;
    if (c.vertices >= 0 && l.m.ObjectCount > 0) {
      EXPECT_EQ(l.m.Objects[0].VertexCount, c.vertices) << c.what;
    }
  }
}

TEST(Reader3DS, DeepNestingIsBounded) {
  Bytes inner = Object("DEEP", {});
  // The empty first chunk at every level takes the skip that the editor chunk gives its first
  // child. Without it the nested chunk itself would be passed over, and the object would be
  // missing for a reason other than the depth.
  for (int i = 0; i < 100; ++i) inner = Ch(0x3D3D, Cat({Ch(0x3D3E, {}), inner}));
  Load l(Ch(0x4D4D, inner));
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.m.ObjectCount, 0);  // below the nesting bound: skipped
  Bytes mesh = Vertices({{{1, 1, 1}}});
  // The counterpart to the case above: nesting that stays within the bound is followed down to the
  // vertices, which still go to the one object.
  for (int i = 0; i < T3DSLoader::MaxNesting - 2; ++i) mesh = Ch(0x4100, mesh);
  Load shallow(File(Object("A", mesh)));
  ASSERT_EQ(shallow.m.ObjectCount, 1);
  EXPECT_EQ(shallow.m.Objects[0].VertexCount, 1);
}

TEST(Reader3DS, EveryTruncationOfAGeneratedMeshIsSafe) {
  const Bytes full = dg::Write3DS(dg::MakeLever({}));
  Load whole(full);
  // The untruncated mesh has to load first, as its object count is the ceiling for all the
  // shortened ones.
  ASSERT_TRUE(whole.ok);
  // Cuts are made at every seventh length, from empty data upwards. As 7 is odd, they fall at
  // varying places within the two- and four-byte fields. The result of each load isn't checked,
  // because a cut can land inside a name.
  for (size_t n = 0; n < full.size(); n += 7) {
    Load l(Bytes(full.begin(), full.begin() + std::ptrdiff_t(n)));
    ExpectConsistent(l.m);
    // Data ending inside the tree keeps what was read; only a name cut short fails.
    EXPECT_LE(l.m.ObjectCount, whole.m.ObjectCount);
  }
}

// ---------------------------------------------------------------- the generator's writer

TEST(Writer3DS, RoundTripThroughTheReader) {
  // The mesh is built in the game's axes and compared with the model directly, so the writer has
  // to apply the reverse of each conversion the reader makes. An error made alike in both would
  // cancel out here; the tests on handmade chunks cover the reader alone.
  dg::Mesh mesh;
  mesh.materials = {{"WHITE", {255, 255, 255}}, {"Gold", {200, 150, 20}}};
  dg::MeshObject a;
  a.name = "BODY";
  dg::AddBox(a, {-1, -2, -3}, {1, 2, 3}, dg::UVRect{0.25f, 0.5f, 0.75f, 1.0f});
  a.position = {{0, {0, 0, 0}}, {100, {0, 10, 0}}};
  dg::MeshObject b;
  b.name = "LID";
  b.parent = 0;
  b.material = "Gold";
  dg::AddDisc(b, {0, 0, -3.5f}, 2, 8);
  // The angles are relative to the key before: no turn, then 0.5 forward, then 0.5 back.
  b.rotation = {{0, 0, {1, 0, 0}}, {40, 0.5f, {0, 0, 1}}, {100, -0.5f, {0, 0, 1}}};
  b.scale = {{0, {2, 3, 4}}};
  mesh.objects = {a, b};
  mesh.endFrame = 100;

  Load l(dg::Write3DS(mesh));
  ASSERT_TRUE(l.ok);
  ExpectConsistent(l.m);
  ASSERT_EQ(l.m.ObjectCount, 2);
  ASSERT_EQ(l.m.MaterialCount, 2);
  EXPECT_EQ(l.m.Materials[1].Color, (std::array<uint8_t, 3>{200, 150, 20}));
  EXPECT_EQ(l.m.StartFrame, 0.0f);
  EXPECT_EQ(l.m.EndFrame, 100.0f);
  for (size_t i = 0; i < 2; ++i) {
    const dg::MeshObject& src = mesh.objects[i];
    const T3DObject& o = l.m.Objects[i];
    SCOPED_TRACE(src.name);
    EXPECT_EQ(o.Name, src.name);
    EXPECT_EQ(o.ParentIndex, src.parent);
    // The first object was given no material here and ends at entry 0; "Gold" is entry 1, so each
    // index equals the object's own.
    EXPECT_EQ(o.MaterialIndex, int32_t(i));
    ASSERT_EQ(size_t(o.VertexCount), src.vertices.size());
    // Exact equality holds because exchanging axes moves the numbers without arithmetic.
    for (size_t v = 0; v < src.vertices.size(); ++v) EXPECT_EQ(o.Vertices[v], src.vertices[v]);
    ASSERT_EQ(size_t(o.FaceCount), src.triangles.size());
    for (size_t f = 0; f < src.triangles.size(); ++f)
      EXPECT_EQ(o.Faces[f], (std::array<int32_t, 3>{src.triangles[f][0], src.triangles[f][1], src.triangles[f][2]}));
    ASSERT_EQ(size_t(o.TexCoordCount), src.uvs.size());
    for (size_t v = 0; v < src.uvs.size(); ++v) {
      EXPECT_FLOAT_EQ(o.TexCoords[v][0], src.uvs[v].x);
      // The writer stores 1 - v, while the reader hands the stored number on as it is, so the flip
      // is undone here before comparing.
      EXPECT_FLOAT_EQ(1.0f - o.TexCoords[v][1], src.uvs[v].y);
    }
    ExpectVec(o.Pivot, 0, 0, 0);
  }
  const T3DObject &ra = l.m.Objects[0], &rb = l.m.Objects[1];
  ASSERT_EQ(ra.PositionKeyCount, 2);
  EXPECT_EQ(ra.PositionKeys[1].Frame, 100);
  ExpectVec(ra.PositionKeys[1].Value, 0, 10, 0);
  ASSERT_EQ(ra.RotationKeyCount, 1);  // empty tracks get one neutral key
  EXPECT_EQ(ra.RotationKeys[0].Cumulative, D3DXQUATERNION(0, 0, 0, 1));
  ExpectVec(ra.ScaleKeys[0].Value, 1, 1, 1);
  ExpectVec(rb.ScaleKeys[0].Value, 2, 3, 4);
  ASSERT_EQ(rb.RotationKeyCount, 3);
  EXPECT_EQ(rb.RotationKeys[1].Frame, 40);
  // Relative keys: +0.5 then -0.5 about z add up to no turn.
  EXPECT_NEAR(rb.RotationKeys[2].Cumulative.w, 1.0f, 1e-6f);
  D3DXQUATERNION q;
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXQuaternionRotationAxis(&q, &z, 0.5f);
  // Halfway through, the turn is 0.5 about z, a quaternion with z = sin(0.25), about 0.247, and w
  // = cos(0.25), about 0.969.
  EXPECT_NEAR(rb.RotationKeys[1].Cumulative.z, q.z, 1e-6f);
  EXPECT_NEAR(rb.RotationKeys[1].Cumulative.w, q.w, 1e-6f);
}

TEST(Writer3DS, RefusesMeshesTheReaderCannotTakeBack) {
  // Builds a mesh that is valid but for one change. The change runs before the object is added, so
  // it can also put something in front of it: the duplicate-name case adds a copy first, and the
  // mesh ends up with two objects called "A".
  auto withObject = [](auto change) {
    dg::Mesh m;
    dg::MeshObject o;
    o.name = "A";
    dg::AddBox(o, {0, 0, 0}, {1, 1, 1});
    change(m, o);
    m.objects.push_back(o);
    return m;
  };
  EXPECT_THROW(dg::Write3DS(withObject([](dg::Mesh&, dg::MeshObject& o) { o.triangles[0][1] = 99; })), std::runtime_error);
  // The object becomes number 0 itself, so this makes it its own parent.
  EXPECT_THROW(dg::Write3DS(withObject([](dg::Mesh&, dg::MeshObject& o) { o.parent = 0; })), std::runtime_error);
  EXPECT_THROW(dg::Write3DS(withObject([](dg::Mesh&, dg::MeshObject& o) { o.material = "NONE"; })), std::runtime_error);
  EXPECT_THROW(dg::Write3DS(withObject([](dg::Mesh&, dg::MeshObject& o) { o.name = std::string(255, 'x'); })), std::runtime_error);
  EXPECT_THROW(dg::Write3DS(withObject([](dg::Mesh& m, dg::MeshObject& o) { m.objects.push_back(o); })), std::runtime_error);
  // The unchanged mesh is accepted, which shows that each refusal above comes from its one change.
  EXPECT_NO_THROW(dg::Write3DS(withObject([](dg::Mesh&, dg::MeshObject&) {})));
}

TEST(Writer3DS, SharedWallMeshIsGeneratedRequiredAndReadable) {
  // The names below are relative to the data folder, so this must come before the list and the
  // mesh are opened.
  ASSERT_TRUE(plat::SetCurrentDir(KK_DATAS_DIR));
  TEncrypt cipher;
  plat::StringList list;
  cipher.LoadList("FILELIST.TXT", 1, list, FixedBaseSeed, false, true);
  bool listed = false;
  for (int i = 0; i < list.Count(); ++i) listed |= list[i] == "MESHES\\WAND.ZQM";
  EXPECT_TRUE(listed);
  // The key is derived from the path as well as the base seed. Letter case makes no difference to
  // it, but a "/" in place of the backslash would decipher to garbage.
  const Bytes data = LoadDecipheredFile("MESHES\\WAND.ZQM", FixedBaseSeed);
  Load l(data);
  ASSERT_TRUE(l.ok);
  ExpectConsistent(l.m);
  ASSERT_GE(l.m.ObjectCount, 1);
  EXPECT_EQ(l.m.EndFrame, 100.0f);
  for (const auto& o : l.m.Objects) {
    EXPECT_GT(o.FaceCount, 0);
    EXPECT_EQ(o.TexCoordCount, o.VertexCount);
    // A single position key means that the object stays in place through all 100 frames.
    EXPECT_EQ(o.PositionKeyCount, 1);
  }
}
