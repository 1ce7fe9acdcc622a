// Reader of 3DS chunk files (the game's meshes once deciphered) into plain records:
// mesh objects, materials, the keyframer's frame range and per-node tracks.
// While reading, y and z are exchanged in every vertex, pivot, key value and rotation
// axis, and the vertex order of every face is reversed.
//
// The data is outside input. No chunk length, count or string makes the reader look
// outside the data or outside the chunk that holds it: chunk ends are clipped to their
// parent, counts are capped by the bytes that remain, nesting depth is bounded.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx_math.h"

// One open chunk. BytesRead counts the bytes of this chunk consumed so far, the
// 6-byte header included. Start and End are the chunk's place in the data, End clipped
// to the enclosing chunk and to the data.
struct T3DChunk {
  uint16_t ID = 0;
  uint32_t Length = 0;
  int32_t BytesRead = 0;
  size_t Start = 0;
  size_t End = 0;
};

struct T3DMaterial {
  std::string Name;                  // at most 254 characters
  std::array<uint8_t, 3> Color{};    // red, green, blue
};

struct T3DPositionKey {
  uint16_t Frame = 0;
  D3DXVECTOR3 Value;
};

struct T3DScaleKey {
  uint16_t Frame = 0;
  D3DXVECTOR3 Value;
};

struct T3DRotationKey {
  uint16_t Frame = 0;
  D3DXQUATERNION Rotation;    // this key's own rotation
  D3DXQUATERNION Cumulative;  // this key's rotation after the cumulative rotation of the key before it
};

struct T3DObject {
  std::string Name;  // at most 254 characters
  int32_t ParentIndex = 0;
  uint16_t PositionKeyCount = 0;
  std::vector<T3DPositionKey> PositionKeys;
  uint16_t RotationKeyCount = 0;
  std::vector<T3DRotationKey> RotationKeys;
  uint16_t ScaleKeyCount = 0;
  std::vector<T3DScaleKey> ScaleKeys;
  int32_t VertexCount = 0;    // always the size of Vertices
  int32_t FaceCount = 0;      // always the size of Faces
  int32_t TexCoordCount = 0;  // always the size of TexCoords
  int32_t MaterialIndex = 0;
  std::vector<D3DXVECTOR3> Vertices;
  std::vector<std::array<int32_t, 3>> Faces;
  std::vector<std::array<float, 2>> TexCoords;
  D3DXVECTOR3 Pivot;
};

struct T3DModel {
  int32_t ObjectCount = 0;
  std::vector<T3DObject> Objects;
  int32_t MaterialCount = 0;
  std::vector<T3DMaterial> Materials;
  float StartFrame = 0;
  float EndFrame = 0;
};

class T3DSLoader {
 public:
  T3DSLoader() = default;

  // Reads the 3DS data (the whole of *Stream, or when Stream is null the whole file
  // FileName, a Windows-style data path) into Model, which must be fresh. False when the
  // file cannot be read, the data does not start with a main chunk 0x4D4D, or an object,
  // node or face-material name has no terminator within 255 bytes of its chunk. Data that
  // ends inside the tree keeps what was read and gives True.
  bool LoadModel(T3DModel& Model, const std::string& FileName, const std::vector<uint8_t>* Stream);

  // Deepest nesting of chunks that hold chunks of their own kind (0x3D3D, 0x4100, 0x4120,
  // 0xA020, 0xA200); deeper ones are skipped as unknown.
  static constexpr int MaxNesting = 32;

 private:
  bool ReadChunkHeader(T3DChunk& Chunk, const T3DChunk& Parent);
  // A zero-terminated string at the read position, bounded by Chunk. Returns the bytes
  // consumed (terminator included), or -1 when no terminator comes within 255 bytes.
  int32_t ReadCString(std::string& Out, const T3DChunk& Chunk);
  void ReadSceneChunks(T3DChunk& Parent);
  void ReadNestedObjectChunks(T3DChunk& Chunk, T3DObject& Obj);
  void ReadObjectChunks(T3DChunk& Parent, T3DObject& Obj);
  void ReadMaterialChunks(T3DChunk& Parent, T3DMaterial& Mat);
  void ReadKeyframerChunks(T3DChunk& Parent);
  void ReadNodeChunks(T3DChunk& Parent);
  void ReadVertices(T3DChunk& Chunk, T3DObject& Obj);
  void ReadFaces(T3DChunk& Chunk, T3DObject& Obj);
  void ReadFaceMaterial(T3DChunk& Chunk, T3DObject& Obj);
  void ReadTexCoords(T3DChunk& Chunk, T3DObject& Obj);
  void ReadColorChunk(T3DChunk& Chunk, T3DMaterial& Mat);
  void ReadPositionTrack(T3DChunk& Chunk, T3DObject& Obj);
  void ReadRotationTrack(T3DChunk& Chunk, T3DObject& Obj);
  void ReadScaleTrack(T3DChunk& Chunk, T3DObject& Obj);
  template <typename Key>
  void ReadVectorTrack(T3DChunk& Chunk, std::vector<Key>& Keys, uint16_t& KeyCount);
  void ReleaseBuffers();

  // Bounded reads at the read position; false (nothing consumed) when the field does not fit in Chunk.
  bool ReadU16(const T3DChunk& Chunk, uint16_t& v);
  bool ReadU32(const T3DChunk& Chunk, uint32_t& v);
  bool ReadFloat(const T3DChunk& Chunk, float& v);
  bool ReadVector(const T3DChunk& Chunk, D3DXVECTOR3& v);  // stored (x, z, y)
  size_t Remaining(const T3DChunk& Chunk) const { return Chunk.End > Pos ? Chunk.End - Pos : 0; }
  void PassOver(T3DChunk& Chunk);  // read position to the chunk's end
  // Reads a track's header and count; returns how many keys it announces (low 16 bits).
  bool ReadTrackHeader(T3DChunk& Chunk, uint32_t& Count);
  // A key's frame number (low 16 bits) and flag word, and the optional spline values the
  // flags announce, which are passed over.
  bool ReadKeyStart(T3DChunk& Chunk, uint16_t& Frame);

  std::vector<uint8_t> Stream;
  size_t Pos = 0;
  T3DModel* Model = nullptr;
  T3DObject* NodeObject = nullptr;  // object of the keyframer node being read
  int Nesting = 0;
  bool Failed = false;
  T3DChunk Current;  // the chunk the innermost loop is reading
  T3DChunk Scratch;  // a sub-chunk read without a loop of its own
};
