// The generator's 3DS writer: meshes described in game space (y up, front at -z)
// written as the chunk files the game's reader takes, following the reader's rules:
// main chunk 0x4D4D with version and editor data whose first sub-chunk is a dummy,
// materials before objects, (x, y, z) written as (x, z, y), faces reversed, file
// v = 1 - V, and a keyframer with a frame range and one node per object.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/datagen.h"
#include "platform/dx_math.h"

namespace dg {

// Little-endian chunk writer: Begin opens a chunk, End closes it and patches its length.
class ChunkWriter {
 public:
  void Begin(uint16_t id);
  void End();
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void F32(float v);
  void Str(const std::string& s);  // with its terminating 0
  void Raw(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // A whole chunk with a raw body, for fixtures that need exact bytes.
  void Chunk(uint16_t id, const Bytes& body);
  size_t Size() const { return out_.size(); }
  // All chunks must be closed.
  Bytes Take();

 private:
  Bytes out_;
  std::vector<size_t> open_;
};

struct MeshMaterial {
  std::string name = "WHITE";
  std::array<uint8_t, 3> color{255, 255, 255};
};

struct MeshVectorKey {
  uint32_t frame = 0;
  D3DXVECTOR3 value;
};

// A rotation key: angle (radians) about an axis, relative to the key before it.
struct MeshRotationKey {
  uint32_t frame = 0;
  float angle = 0;
  D3DXVECTOR3 axis{0, 1, 0};
};

struct MeshObject {
  std::string name;
  int parent = -1;                                // index of the parent object, -1 for none
  std::vector<D3DXVECTOR3> vertices;              // model space at the frame-0 pose
  std::vector<D3DXVECTOR2> uvs;                   // (U, V) as the game samples them; empty for none
  std::vector<std::array<uint16_t, 3>> triangles; // (p1 - p0) x (p2 - p0) points outward
  std::string material = "WHITE";                 // empty: no face material group
  // Tracks in the parent's space. Empty tracks get one key at frame 0: no move, no turn,
  // scale 1.
  std::vector<MeshVectorKey> position;
  std::vector<MeshRotationKey> rotation;
  std::vector<MeshVectorKey> scale;
  D3DXVECTOR3 pivot{0, 0, 0};  // subtracted from the vertices once they are in the first pose
};

struct Mesh {
  std::vector<MeshMaterial> materials{MeshMaterial{}};
  std::vector<MeshObject> objects;  // depth first, a parent before its children
  uint32_t startFrame = 0;
  uint32_t endFrame = 100;
};

// Writes the mesh as 3DS bytes. Throws std::runtime_error for a mesh the reader could not
// take back (too many vertices, an index out of range, a parent after its child, a name
// too long or used twice, an unknown material, UVs not one per vertex).
Bytes Write3DS(const Mesh& mesh);

// Writes the mesh as a .ZQM file (enciphered through Emit) after reading the bytes back with
// the game's own 3DS reader: a mesh that does not come back with its objects, vertices and
// faces stops the generator.
void EmitMesh(const std::string& winPath, const Mesh& mesh, Req req);

}  // namespace dg
