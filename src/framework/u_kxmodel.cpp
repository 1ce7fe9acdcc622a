/*
 * Turns the records read from a 3DS file into drawable objects, animates them by keyframes and
 * answers ray picks. The load functions lead to BuildFrom3DS, which copies tracks and first poses,
 * links the objects into a tree, computes the world matrices, and only then derives the vertices
 * and fills the device buffers. Animation moves Phase through the frame range and writes each
 * object's position, scale and rotation, but not its matrices. UpdateTransforms, or SetMatrix
 * which ends with it, must therefore run after an animation step before drawing or precise picking
 * shows the new pose.
 */
#include "framework/u_kxmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "platform/files.h"

using plat::Result;

namespace {

// Null while there is no engine or no device yet. Callers test for it: drawing then does nothing,
// and CreateBuffers fails the load.
plat::Device* EngineDevice() { return Engine && Engine->Device ? Engine->Device.get() : nullptr; }

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// The eight corners of the box min..max in the model code's order.
TBoxCorners CornersOf(const D3DXVECTOR3& mn, const D3DXVECTOR3& mx) {
  // Corners 0 to 3 go round the face at the lowest y, and corner i + 4 lies straight above corner
  // i. Corner 0 is the minimum and corner 6 the maximum.
  return {D3DXVECTOR3(mn.x, mn.y, mn.z), D3DXVECTOR3(mx.x, mn.y, mn.z), D3DXVECTOR3(mx.x, mn.y, mx.z),
          D3DXVECTOR3(mn.x, mn.y, mx.z), D3DXVECTOR3(mn.x, mx.y, mn.z), D3DXVECTOR3(mx.x, mx.y, mn.z),
          D3DXVECTOR3(mx.x, mx.y, mx.z), D3DXVECTOR3(mn.x, mx.y, mx.z)};
}

// mn and mx must already hold a point of the set. Starting from zeros would pull the origin into
// the box.
void Widen(D3DXVECTOR3& mn, D3DXVECTOR3& mx, const D3DXVECTOR3& p) {
  mn = D3DXVECTOR3(std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z));
  mx = D3DXVECTOR3(std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z));
}

}  // namespace

// The order of the corners decides the side the normal points to: (0,0,0), (1,0,0), (0,1,0) gives
// (0,0,1), and exchanging the first and last point gives (0,0,-1).
D3DXVECTOR3 ComputeFaceNormal(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2) {
  const D3DXVECTOR3 a = p2 - p1, b = p0 - p1;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &a, &b);
  D3DXVec3Normalize(&n, &n);
  return n;
}

// ---------------------------------------------------------------- TKXSingleObject

TKXSingleObject::TKXSingleObject() : Scale(1, 1, 1), Rotation(0, 0, 0, 1), LocalMatrix(Identity()), WorldMatrix(Identity()) {}

// Draws with the object's own world matrix, which stays set on the device afterwards. With
// UseMaterial or UseTexture false, whatever material or texture the device already holds is used.
void TKXSingleObject::Render(bool UseTexture, bool UseMaterial) {
  plat::Device* d = EngineDevice();
  if (!d) return;
  if (UseMaterial) d->SetMaterial(&Material);
  if (UseTexture) d->SetTexture(0, Texture);
  // With lighting on, the diffuse colour then comes from the material and not from the white that
  // BuildObjectGeometry stores in every vertex.
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetTransform(D3DTS_WORLD, &WorldMatrix);
  d->SetVertexShader(MODEL_VERTEX_FVF);
  d->SetStreamSource(0, VertexBuffer, sizeof(TModelVertex));
  d->SetIndices(IndexBuffer, 0);
  d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(VertexCount), 0,
                          static_cast<uint32_t>(IndexCount / 3));
}

// ---------------------------------------------------------------- TKXModel: loading

TKXModel::TKXModel() : Matrix(Identity()) {}

TKXModel::~TKXModel() { Loaded = false; }

Result TKXModel::LoadFromFile(const std::string& FileName, uint8_t Direction, int32_t Seed, bool TableMode,
                              bool UseNameSeed, bool FlipU) {
  if (Loaded) return plat::E_FAIL;
  TEncrypt cipher;
  // The seed passed in is itself an input to the name seed, so it still matters when UseNameSeed
  // is set.
  if (UseNameSeed) Seed = cipher.NameSeed(FileName, Seed, false);
  std::vector<uint8_t> stream;
  try {
    stream = plat::ReadFile(FileName);
  } catch (const plat::FileError&) {
    return plat::E_FAIL;
  }
  // The cipher works on the buffer in place, so it has to run before the chunks are parsed.
  cipher.ProcessStream(stream, Direction, TableMode, Seed);
  return LoadFromStream(stream, FlipU);
}

Result TKXModel::LoadFromStream(const std::vector<uint8_t>& Stream, bool FlipU) {
  return LoadFrom3DS("", &Stream, FlipU);
}

Result TKXModel::LoadFrom3DS(const std::string& FileName, const std::vector<uint8_t>* Stream, bool FlipU) {
  if (Loaded) return plat::E_FAIL;
  T3DModel data;
  bool ok;
  {
    // The inner block ends the reader's life, and that of the data it holds, before the build
    // allocates its own copies; only the records in data carry on.
    T3DSLoader reader;
    ok = reader.LoadModel(data, FileName, Stream);
  }
  if (!ok) return plat::E_FAIL;
  return BuildFrom3DS(data, FlipU);
}

Result TKXModel::BuildFrom3DS(const T3DModel& Data, bool FlipU) {
  // No object: no box to start from and nothing to draw.
  if (Data.ObjectCount <= 0) return plat::E_FAIL;
  // A load that failed after this point leaves its objects behind with Loaded still false, so a
  // repeated load has to start from an empty list.
  Objects.clear();
  ObjectCount = Data.ObjectCount;
  for (int32_t i = 0; i < ObjectCount; ++i) {
    const T3DObject& r = Data.Objects[size_t(i)];
    auto o = std::make_unique<TKXSingleObject>();
    o->SourceIndex = i;
    o->ParentIndex = r.ParentIndex;
    o->PositionKeyCount = r.PositionKeyCount;
    o->PositionKeys = r.PositionKeys;
    o->RotationKeyCount = r.RotationKeyCount;
    o->RotationKeys = r.RotationKeys;
    o->ScaleKeyCount = r.ScaleKeyCount;
    o->ScaleKeys = r.ScaleKeys;
    // The first pose; an empty track leaves its neutral value (no move, no turn, scale 1).
    if (!r.PositionKeys.empty()) o->Position = r.PositionKeys[0].Value;
    if (!r.ScaleKeys.empty()) o->Scale = r.ScaleKeys[0].Value;
    // Cumulative already includes the turns of the keys before it, so it can be used directly as
    // the object's rotation. EvaluatePose interpolates the same field.
    if (!r.RotationKeys.empty()) o->Rotation = r.RotationKeys[0].Cumulative;
    Objects.push_back(std::move(o));
  }
  if (!BuildObjectTree()) {
    // Deeper than any real model: refused before the recursive walks below could exhaust
    // the stack.
    Tree.reset();
    Objects.clear();
    ObjectCount = 0;
    return plat::E_FAIL;
  }
  // The world matrices of the first pose must exist before the geometry is built, because
  // BuildObjectGeometry inverts them.
  UpdateTransforms();
  // The walk starts at the root's children because the root has no object, and BuildObjectGeometry
  // dereferences Obj without a test.
  for (auto& child : Tree->Children)
    if (!BuildObjectGeometry(child.get(), Data, FlipU)) return plat::E_FAIL;
  const Result r = CreateBuffers();
  if (plat::Failed(r)) return r;

  // Set only once all buffers exist. Render, AdvanceAnimation and RayHitTest rely on it as their
  // sign that the geometry is complete.
  Loaded = true;
  RangeStart = Data.StartFrame;
  RangeEnd = Data.EndFrame;

  D3DXVECTOR3 modelMin, modelMax;
  for (int32_t i = 0; i < ObjectCount; ++i) {
    TKXSingleObject& o = *Objects[size_t(i)];
    D3DXVECTOR3 mn, mx, lmn, lmx;
    // CreateBuffers has refused objects without vertices, so the v == 0 branch runs for every
    // object and sets all four extremes before they are read.
    for (int32_t v = 0; v < o.VertexCount; ++v) {
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &o.Vertices[size_t(v)].Position, &o.WorldMatrix);
      const D3DXVECTOR3& l = o.Vertices[size_t(v)].Position;
      if (v == 0) {
        mn = mx = p;
        lmn = lmx = l;
      } else {
        Widen(mn, mx, p);
        Widen(lmn, lmx, l);
      }
    }
    o.BoxCorners = CornersOf(mn, mx);
    o.LocalBoxCorners = CornersOf(lmn, lmx);
    for (size_t c = 0; c < 8; ++c) {
      // The first corner of the first object seeds the model's box. There is at least one object,
      // as an empty model was refused at the top.
      if (i == 0 && c == 0) {
        modelMin = modelMax = o.BoxCorners[0];
      } else {
        Widen(modelMin, modelMax, o.BoxCorners[c]);
      }
    }
  }
  BoxCorners = CornersOf(modelMin, modelMax);
  return plat::S_OK;
}

// ---------------------------------------------------------------- the tree

bool TKXModel::BuildObjectTree() {
  Tree = std::make_unique<TObjectTree>();
  TObjectTree* current = Tree.get();
  int32_t depth = 0;  // of current below the root
  // At object i the counter equals i - 2. A parent index above it, normally i - 1, means the
  // previous object is the parent, so current is already right. Otherwise the walk goes back up:
  // with parents -1, 0, 0, object 2 sees counter 0 and climbs from object 1 to object 0.
  int32_t counter = -2;
  for (int32_t i = 0; i < ObjectCount; ++i) {
    const int32_t p = Objects[size_t(i)]->ParentIndex;
    if (p <= counter) {
      current = ClimbTreeTo(current, p);
      depth = 0;
      for (const TObjectTree* n = current; n->Parent; n = n->Parent) ++depth;
    }
    // Counts the node about to be added, so an object directly below the root has depth 1 and a
    // chain of 256 objects still passes.
    if (++depth > MaxTreeDepth) return false;
    current = AddTreeNode(current, i);
    ++counter;
  }
  return true;
}

TObjectTree* TKXModel::AddTreeNode(TObjectTree* Parent, int32_t Index) {
  auto node = std::make_unique<TObjectTree>();
  // The node only borrows the object; Objects owns it. The tree must not be walked once Objects
  // has been cleared.
  node->Obj = Objects[size_t(Index)].get();
  node->Index = Index;
  node->Parent = Parent;
  TObjectTree* raw = node.get();
  Parent->Children.push_back(std::move(node));
  Parent->ChildCount = static_cast<int32_t>(Parent->Children.size());
  return raw;
}

// Starts at Node's parent, so Node itself is never matched. When no ancestor carries Index the
// climb ends at the root; index -1 arrives there too.
TObjectTree* TKXModel::ClimbTreeTo(TObjectTree* Node, int32_t Index) {
  if (Node->Parent) {
    Node = Node->Parent;
    while (Node->Parent && Node->Index != Index) Node = Node->Parent;
  }
  return Node;
}

void TKXModel::UpdateTransforms() {
  if (Tree) UpdateNodeTransform(Tree.get(), Matrix);
}

// Parents are computed before their children, since each child multiplies its local matrix by the
// parent's finished world matrix. The root has no object and hands Matrix straight on.
void TKXModel::UpdateNodeTransform(TObjectTree* Node, const D3DXMATRIX& ParentMatrix) {
  const D3DXMATRIX* pass = &ParentMatrix;
  if (TKXSingleObject* o = Node->Obj) {
    BuildScaleRotateTranslate(o->Position, o->Rotation, o->Scale, o->LocalMatrix);
    D3DXMatrixMultiply(&o->WorldMatrix, &o->LocalMatrix, &ParentMatrix);
    pass = &o->WorldMatrix;
  }
  for (auto& child : Node->Children) UpdateNodeTransform(child.get(), *pass);
}

// Converts the file's vertices into the object's own space, so that the world matrix puts them
// back in place when drawing. Recursion is bounded by the depth limit BuildObjectTree enforces.
bool TKXModel::BuildObjectGeometry(TObjectTree* Node, const T3DModel& Data, bool FlipU) {
  TKXSingleObject& o = *Node->Obj;
  const T3DObject& r = Data.Objects[size_t(o.SourceIndex)];
  D3DXMATRIX inv;
  // A singular world (a scale of 0) has no inverse: the vertices are then taken as they are.
  if (!D3DXMatrixInverse(&inv, nullptr, &o.WorldMatrix)) inv = Identity();

  o.Material = D3DMATERIAL8{};
  // A material index outside the list is no error: the object becomes white. A colour byte of 51
  // gives 51 / 255 = 0.2.
  if (r.MaterialIndex >= 0 && r.MaterialIndex < Data.MaterialCount) {
    const auto& c = Data.Materials[size_t(r.MaterialIndex)].Color;
    o.Material.Diffuse = D3DCOLORVALUE{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
  } else {
    o.Material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  }
  o.Material.Ambient = o.Material.Diffuse;

  // Every face must name vertices of this object: a mesh that does not is refused.
  for (const auto& f : r.Faces)
    for (int32_t k : f)
      if (k < 0 || k >= r.VertexCount) return false;
  o.IndexCount = 3 * r.FaceCount;
  o.Indices.resize(size_t(o.IndexCount));
  for (int32_t f = 0; f < r.FaceCount; ++f)
    for (int k = 0; k < 3; ++k) o.Indices[size_t(3 * f + k)] = static_cast<uint16_t>(r.Faces[size_t(f)][size_t(k)]);

  o.VertexCount = r.VertexCount;
  o.Vertices.assign(size_t(o.VertexCount), TModelVertex{});
  for (int32_t v = 0; v < o.VertexCount; ++v) {
    TModelVertex& mv = o.Vertices[size_t(v)];
    D3DXVec3TransformCoord(&mv.Position, &r.Vertices[size_t(v)], &inv);
    // The pivot is taken off after the inverse, in the object's own space. With an object moved by
    // 4 along x and a pivot of x = 1, a stored x of 10 becomes 10 - 4 - 1 = 5.
    mv.Position -= r.Pivot;
    mv.Diffuse = D3DCOLOR_ARGB(255, 255, 255, 255);
    // Vertices beyond the texture coordinates keep U and V at 0. V is turned over because 3DS
    // counts it upwards and Direct3D downwards: 0.25 becomes 0.75.
    if (v < r.TexCoordCount) {
      const float u = r.TexCoords[size_t(v)][0], tv = r.TexCoords[size_t(v)][1];
      mv.U = FlipU ? 1.0f - u : u;
      mv.V = 1.0f - tv;
    }
  }

  // Vertex normals: the mean of the normals of the triangles that use the vertex (at any
  // corner), normalised; a vertex no triangle uses keeps (0, 0, 0).
  std::vector<D3DXVECTOR3> sum(size_t(o.VertexCount));
  std::vector<int32_t> uses(size_t(o.VertexCount), 0);
  for (int32_t f = 0; f < r.FaceCount; ++f) {
    const uint16_t i0 = o.Indices[size_t(3 * f)], i1 = o.Indices[size_t(3 * f + 1)], i2 = o.Indices[size_t(3 * f + 2)];
    const D3DXVECTOR3 n = ComputeFaceNormal(o.Vertices[i0].Position, o.Vertices[i1].Position, o.Vertices[i2].Position);
    sum[i0] += n;
    ++uses[i0];
    // A triangle that names the same vertex twice must count once for it, so repeated corners are
    // skipped.
    if (i1 != i0) {
      sum[i1] += n;
      ++uses[i1];
    }
    if (i2 != i0 && i2 != i1) {
      sum[i2] += n;
      ++uses[i2];
    }
  }
  for (int32_t v = 0; v < o.VertexCount; ++v) {
    if (uses[size_t(v)] == 0) continue;
    const D3DXVECTOR3 mean = sum[size_t(v)] / static_cast<float>(uses[size_t(v)]);
    D3DXVec3Normalize(&o.Vertices[size_t(v)].Normal, &mean);
  }

  for (auto& child : Node->Children)
    if (!BuildObjectGeometry(child.get(), Data, FlipU)) return false;
  return true;
}

// Needs the vertices and indices of all objects in place. It stops at the first failure, leaving
// the buffers made so far with their objects while the model stays not loaded.
Result TKXModel::CreateBuffers() {
  plat::Device* d = EngineDevice();
  if (!d) return plat::E_FAIL;
  for (auto& op : Objects) {
    TKXSingleObject& o = *op;
    o.VertexBuffer.reset();
    o.IndexBuffer.reset();
    // Direct3D refuses buffers of length 0: an object without vertices or faces fails here.
    if (o.VertexCount == 0) return plat::D3DERR_INVALIDCALL;
    const uint32_t vbytes = static_cast<uint32_t>(o.Vertices.size() * sizeof(TModelVertex));
    Result r = d->CreateVertexBuffer(vbytes, D3DUSAGE_WRITEONLY, MODEL_VERTEX_FVF, D3DPOOL_MANAGED, &o.VertexBuffer);
    if (plat::Failed(r)) return r;
    uint8_t* p = nullptr;
    r = o.VertexBuffer->Lock(0, 0, &p, 0);
    if (plat::Failed(r)) return r;
    // The data is copied, not moved: picking later reads Vertices and Indices, as the device
    // buffers are created write-only.
    std::memcpy(p, o.Vertices.data(), vbytes);
    o.VertexBuffer->Unlock();

    if (o.IndexCount == 0) return plat::D3DERR_INVALIDCALL;
    const uint32_t ibytes = static_cast<uint32_t>(o.Indices.size() * sizeof(uint16_t));
    r = d->CreateIndexBuffer(ibytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &o.IndexBuffer);
    if (plat::Failed(r)) return r;
    r = o.IndexBuffer->Lock(0, 0, &p, 0);
    if (plat::Failed(r)) return r;
    std::memcpy(p, o.Indices.data(), ibytes);
    o.IndexBuffer->Unlock();
  }
  return plat::S_OK;
}

// ---------------------------------------------------------------- placing and drawing

void TKXModel::SetMatrix(const D3DXMATRIX& M) {
  Matrix = M;
  if (Engine) Engine->WorldMatrix = M;
  if (plat::Device* d = EngineDevice()) d->SetTransform(D3DTS_WORLD, &M);
  // Before a load there is no tree and this does nothing; Matrix is kept and used when the model
  // is built.
  UpdateTransforms();
}

void TKXModel::Render(bool UseTexture, bool UseMaterial, bool AlphaBlend) {
  if (!Loaded) return;
  plat::Device* d = EngineDevice();
  if (!d) return;
  if (AlphaBlend) {
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Together with the comparison below, this drops pixels whose alpha is 0 and keeps those from
    // 1 upwards.
    d->SetRenderState(D3DRS_ALPHAREF, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  }
  for (auto& o : Objects) o->Render(UseTexture, UseMaterial);
  if (AlphaBlend) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  }
}

// ---------------------------------------------------------------- animation

float TKXModel::RangeSpan() const {
  // A range of no length (also before a load): frames count from RangeStart one to one.
  const float span = RangeEnd - RangeStart;
  return span != 0.0f ? span : 1.0f;
}

void TKXModel::SetFrame(float Frame) {
  // In a range of 0 to 100, frame 25 gives 0.25. AdvanceAnimation wraps the result into 0 up to
  // but not including 1, so the end frame itself shows the pose of the start frame.
  Phase = RangeEnd != RangeStart ? (Frame - RangeStart) / (RangeEnd - RangeStart) : 0.0f;
  AdvanceAnimation(true, 0);
}

void TKXModel::AdvanceAnimation(bool Force, float Speed) {
  if (!Loaded) return;
  const float delta = Engine ? Engine->FrameDelta : 0.0f;
  const float total = Engine ? Engine->TotalTime : 0.0f;
  // Speed 1 moves 25 frames per unit of FrameDelta. With a range of 0 to 100 and a delta of 0.04,
  // Phase grows by 0.01, which is one frame.
  if (RangeEnd != RangeStart && Speed != 0.0f) Phase = Phase + delta * (25.0f / (RangeEnd - RangeStart)) * Speed;
  // Must come before the wrapping, which cannot bring an infinity or NaN back into range.
  if (!std::isfinite(Phase)) Phase = 0;
  // Truncation goes towards zero, so -1.25 becomes -0.25 + 1 = 0.75. A whole -1 becomes exactly 1,
  // which the next test turns into 0; the two tests must stay in this order.
  if (Phase < 0) Phase = (Phase - std::trunc(Phase)) + 1.0f;
  if (Phase >= 1) Phase = Phase - std::trunc(Phase);
  // Phase advances on every call, but the pose is recomputed only when more than 0.02 of TotalTime
  // has passed or Force is set. Skipped evaluations lose no motion.
  if (LastEvalTime + 0.02f < total || Force) {
    EvaluatePose(RangeStart + Phase * (RangeEnd - RangeStart));
    LastEvalTime = total;
  }
}

namespace {

// The keys a (k - 1) and b (k) around Frame and the interpolation parameter from Phase;
// false when the track has at most one key or Frame is at or past its last key.
template <class Key>
bool Segment(const std::vector<Key>& keys, float Frame, float Phase, float start, float span, size_t& a, float& t) {
  if (keys.size() <= 1) return false;
  // Finds the first key later than Frame. For keys at 0, 10 and 30, frame 15 and a range of 0 to
  // 100, k is 2, the ends are 0.1 and 0.3, and Phase 0.15 gives t = 0.25.
  size_t k = 1;
  while (k < keys.size() && !(float(keys[k].Frame) > Frame)) ++k;
  if (k == keys.size()) return false;
  a = k - 1;
  const float pa = (float(keys[a].Frame) - start) / span;
  float pb = (float(keys[k].Frame) - start) / span;
  // Keeps the division below from dividing by zero when both keys fall on the same place in the
  // range.
  if (pa == pb) pb = pa + 0.00001f;
  t = (Phase - pa) * (1.0f / (pb - pa));
  return true;
}

}  // namespace

void TKXModel::EvaluatePose(float Frame) {
  const float span = RangeSpan();
  for (auto& op : Objects) {
    TKXSingleObject& o = *op;
    size_t a;
    float t;
    // When Segment returns false the component is left as it was, so a track with a single key
    // keeps the value set at load.
    if (Segment(o.PositionKeys, Frame, Phase, RangeStart, span, a, t))
      D3DXVec3Lerp(&o.Position, &o.PositionKeys[a].Value, &o.PositionKeys[a + 1].Value, t);
    if (Segment(o.ScaleKeys, Frame, Phase, RangeStart, span, a, t))
      D3DXVec3Lerp(&o.Scale, &o.ScaleKeys[a].Value, &o.ScaleKeys[a + 1].Value, t);
    if (Segment(o.RotationKeys, Frame, Phase, RangeStart, span, a, t))
      D3DXQuaternionSlerp(&o.Rotation, &o.RotationKeys[a].Cumulative, &o.RotationKeys[a + 1].Cumulative, t);
  }
}

// ---------------------------------------------------------------- picking

bool TKXModel::RayHitTest(bool Precise, const TPickRay& Ray, int32_t ObjectIndex, TRayHit* Hit) {
  if (!Loaded || ObjectIndex > ObjectCount - 1) return false;
  if (!Precise) {
    TBoxCorners corners;
    if (ObjectIndex < 0) {
      // This box was taken from the pose at load. It follows Matrix but not the animation, unlike
      // the box of a single object below.
      TransformCorners(BoxCorners, Matrix, corners);
    } else {
      // The object's own box placed by its current world matrix. Deliberately not the
      // build-time box (already in model space, so its world matrix would place it twice):
      // LocalBoxCorners is the box around the object's vertices in its own space.
      const TKXSingleObject& o = *Objects[size_t(ObjectIndex)];
      TransformCorners(o.LocalBoxCorners, o.WorldMatrix, corners);
    }
    return RayHitsBox(Ray, corners);
  }
  const int32_t first = ObjectIndex < 0 ? 0 : ObjectIndex;
  const int32_t last = ObjectIndex < 0 ? ObjectCount - 1 : ObjectIndex;
  for (int32_t i = first; i <= last; ++i) {
    const TKXSingleObject& o = *Objects[size_t(i)];
    for (int32_t f = 0; f < o.IndexCount / 3; ++f) {
      // Corners are brought into world space for each test, because the ray is given there and the
      // world matrix may have changed since the last pick.
      D3DXVECTOR3 p[3];
      for (int k = 0; k < 3; ++k)
        D3DXVec3TransformCoord(&p[k], &o.Vertices[o.Indices[size_t(3 * f + k)]].Position, &o.WorldMatrix);
      float t, u, v;
      if (!RayHitsTriangle(Ray.Origin, Ray.Direction, p[0], p[1], p[2], t, u, v)) continue;
      if (Hit) {
        D3DXVec3BaryCentric(&Hit->Position, &p[0], &p[1], &p[2], u, v);
        const D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        D3DXVECTOR3 n;
        // Points to the same side as ComputeFaceNormal does for the same three corners.
        D3DXVec3Cross(&n, &e1, &e2);
        D3DXVec3Normalize(&Hit->Normal, &n);
      }
      return true;
    }
  }
  return false;
}
