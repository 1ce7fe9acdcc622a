// The framework's drawable mesh: a tree of objects built from one 3DS file (deciphered
// in memory), each with its keyframe tracks, its pose, a vertex buffer of 36-byte
// vertices (format 0x152) and a 16-bit index buffer in the managed pool; keyframe
// animation by frame number and mouse picking against its triangles or boxes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/u_helperfunctions.h"
#include "framework/u_kx3dsloader.h"
#include "platform/d3d.h"
#include "platform/dx_math.h"
#include "platform/result_codes.h"

// The vertex of every model buffer: XYZ | NORMAL | DIFFUSE | TEX1.
struct TModelVertex {
  D3DXVECTOR3 Position;
  D3DXVECTOR3 Normal;
  D3DCOLOR Diffuse = 0;
  float U = 0;
  float V = 0;
};
static_assert(sizeof(TModelVertex) == 36);
constexpr uint32_t MODEL_VERTEX_FVF = 0x152;

// A precise pick: the hit point and the unit normal of the hit triangle, in world space.
struct TRayHit {
  D3DXVECTOR3 Position;
  D3DXVECTOR3 Normal;
};

class TKXSingleObject {
 public:
  TKXSingleObject();
  void Render(bool UseTexture, bool UseMaterial);

  int32_t VertexCount = 0;
  std::vector<TModelVertex> Vertices;  // kept after the buffer is filled: picking reads it
  int32_t IndexCount = 0;
  std::vector<uint16_t> Indices;
  plat::VertexBufferPtr VertexBuffer;
  plat::IndexBufferPtr IndexBuffer;
  D3DMATERIAL8 Material{};
  plat::TexturePtr Texture;  // nothing assigns it
  D3DXVECTOR3 Position;
  D3DXVECTOR3 Scale;
  D3DXQUATERNION Rotation;
  D3DXMATRIX LocalMatrix;
  D3DXMATRIX WorldMatrix;
  TBoxCorners BoxCorners{};       // around its vertices at build time, in model space
  TBoxCorners LocalBoxCorners{};  // the same box in the object's own space (coarse picking)
  uint16_t PositionKeyCount = 0;
  std::vector<T3DPositionKey> PositionKeys;
  uint16_t RotationKeyCount = 0;
  std::vector<T3DRotationKey> RotationKeys;
  uint16_t ScaleKeyCount = 0;
  std::vector<T3DScaleKey> ScaleKeys;
  int32_t SourceIndex = -1;
  int32_t ParentIndex = -1;
};

// One node of the object tree; the root carries no object.
// The deepest object hierarchy a model may have; the tree is walked recursively.
constexpr int32_t MaxTreeDepth = 256;

struct TObjectTree {
  TKXSingleObject* Obj = nullptr;
  int32_t Index = -1;
  int32_t ChildCount = 0;
  std::vector<std::unique_ptr<TObjectTree>> Children;  // in insertion order
  TObjectTree* Parent = nullptr;
};

class TKXModel {
 public:
  TKXModel();
  ~TKXModel();
  TKXModel(const TKXModel&) = delete;
  TKXModel& operator=(const TKXModel&) = delete;

  // Reads the whole file (Windows data path), runs the cipher over it (seed from FileName
  // with UseNameSeed) and builds the model. E_FAIL when already loaded, when the file cannot
  // be read or the data is no usable 3DS; a device failure gives its result.
  plat::Result LoadFromFile(const std::string& FileName, uint8_t Direction, int32_t Seed, bool TableMode,
                            bool UseNameSeed, bool FlipU);
  plat::Result LoadFromStream(const std::vector<uint8_t>& Stream, bool FlipU);
  // Stream null reads FileName without the cipher.
  plat::Result LoadFrom3DS(const std::string& FileName, const std::vector<uint8_t>* Stream, bool FlipU);

  // Matrix := M, the engine's world matrix and the device's world transform := M, then
  // every object's matrices follow from its pose.
  void SetMatrix(const D3DXMATRIX& M);
  void Render(bool UseTexture, bool UseMaterial, bool AlphaBlend);
  void UpdateTransforms();

  // Phase := the frame's place in the frame range; the pose is evaluated at once.
  void SetFrame(float Frame);
  void AdvanceAnimation(bool Force, float Speed);
  void EvaluatePose(float Frame);
  // ObjectIndex -1 tests all objects. Precise: the first triangle hit in object and
  // triangle order (one-sided) wins and fills Hit when given. Coarse: the box test.
  bool RayHitTest(bool Precise, const TPickRay& Ray, int32_t ObjectIndex, TRayHit* Hit);

  bool Loaded = false;
  int32_t ObjectCount = 0;
  std::vector<std::unique_ptr<TKXSingleObject>> Objects;
  std::unique_ptr<TObjectTree> Tree;
  D3DXMATRIX Matrix;
  TBoxCorners BoxCorners{};
  float RangeStart = 0;
  float RangeEnd = 0;
  float Phase = 0;
  float LastEvalTime = 0;

 private:
  plat::Result BuildFrom3DS(const T3DModel& Data, bool FlipU);
  // False when a chain of objects is deeper than MaxTreeDepth.
  bool BuildObjectTree();
  TObjectTree* AddTreeNode(TObjectTree* Parent, int32_t Index);
  TObjectTree* ClimbTreeTo(TObjectTree* Node, int32_t Index);
  bool BuildObjectGeometry(TObjectTree* Node, const T3DModel& Data, bool FlipU);
  plat::Result CreateBuffers();
  void UpdateNodeTransform(TObjectTree* Node, const D3DXMATRIX& ParentMatrix);
  float RangeSpan() const;
};

// Unit normal of the triangle p0, p1, p2: normalize((p2 - p1) x (p0 - p1)).
D3DXVECTOR3 ComputeFaceNormal(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2);
