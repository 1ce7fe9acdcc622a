/*
 * Serialises a Mesh into the nested, length-prefixed chunks of a 3DS file and proves the bytes by
 * reading them back. ChunkWriter appends to one buffer and keeps a stack of open chunk starts, so
 * Begin and End must pair up before Take hands the buffer over. Write3DS checks each material and
 * object just before writing it, then makes a second pass over the objects for the keyframer,
 * whose nodes repeat the object names. EmitMesh passes the bytes to Emit only when the reader
 * returns matching objects.
 */
#include "datagen/model/mesh3ds.h"

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include "framework/u_kx3dsloader.h"

namespace dg {

// Remembers the offset of the id, not of the body, because the stored length counts the six header
// bytes too.
void ChunkWriter::Begin(uint16_t id) {
  open_.push_back(out_.size());
  U16(id);
  U32(0);  // patched by End
}

// Closes the innermost open chunk. Its length covers header, body and nested chunks: one U32 body
// gives 2 + 4 + 4 = 10, stored as 0A 00 00 00 from start + 2.
void ChunkWriter::End() {
  if (open_.empty()) throw std::logic_error("ChunkWriter::End without Begin");
  const size_t start = open_.back();
  open_.pop_back();
  const uint32_t len = static_cast<uint32_t>(out_.size() - start);
  for (int i = 0; i < 4; ++i) out_[start + 2 + size_t(i)] = static_cast<uint8_t>(len >> (8 * i));
}

void ChunkWriter::U16(uint16_t v) {
  out_.push_back(static_cast<uint8_t>(v));
  out_.push_back(static_cast<uint8_t>(v >> 8));
}

void ChunkWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ChunkWriter::F32(float v) {
  uint32_t u;
  // Copies the bit pattern; a pointer cast would break the aliasing rules.
  std::memcpy(&u, &v, 4);
  U32(u);
}

void ChunkWriter::Str(const std::string& s) {
  out_.insert(out_.end(), s.begin(), s.end());
  out_.push_back(0);
}

void ChunkWriter::Chunk(uint16_t id, const Bytes& body) {
  Begin(id);
  Raw(body);
  End();
}

// Moves the buffer out, so this is the last call on a writer.
Bytes ChunkWriter::Take() {
  if (!open_.empty()) throw std::logic_error("ChunkWriter::Take with open chunks");
  return std::move(out_);
}

namespace {

// Game (x, y, z) is file (x, z, y).
void FileVector(ChunkWriter& w, const D3DXVECTOR3& v) {
  w.F32(v.x);
  w.F32(v.z);
  w.F32(v.y);
}

// The key count comes last, and the caller must follow it with exactly that many keys.
void TrackHeader(ChunkWriter& w, size_t count) {
  w.U16(0);
  w.U32(0);
  w.U32(0);
  w.U32(static_cast<uint32_t>(count));
}

// An empty track still gets one key holding none, so the count is never 0; for scale, none has to
// be 1 or the object would collapse.
void VectorTrack(ChunkWriter& w, uint16_t id, const std::vector<MeshVectorKey>& keys, const D3DXVECTOR3& none) {
  w.Begin(id);
  if (keys.empty()) {
    TrackHeader(w, 1);
    w.U32(0);
    w.U16(0);
    FileVector(w, none);
  } else {
    TrackHeader(w, keys.size());
    for (const auto& k : keys) {
      w.U32(k.frame);
      w.U16(0);
      FileVector(w, k.value);
    }
  }
  w.End();
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("3DS writer: " + what);
}

}  // namespace

Bytes Write3DS(const Mesh& mesh) {
  ChunkWriter w;
  w.Begin(0x4D4D);
  w.Begin(0x0002);
  w.U32(3);
  w.End();

  w.Begin(0x3D3D);
  w.Begin(0x3D3E);  // mesh version: the reader passes over the first sub-chunk here
  w.U32(3);
  w.End();
  for (const auto& m : mesh.materials) {
    // With the terminating zero a name takes at most 255 bytes.
    Check(!m.name.empty() && m.name.size() <= 254, "material name length");
    w.Begin(0xAFFF);
    w.Begin(0xA000);
    w.Str(m.name);
    w.End();
    w.Begin(0xA020);
    w.Begin(0x0011);
    w.U8(m.color[0]);
    w.U8(m.color[1]);
    w.U8(m.color[2]);
    w.End();
    w.End();
    w.End();
  }
  std::set<std::string> names;
  for (size_t oi = 0; oi < mesh.objects.size(); ++oi) {
    const MeshObject& o = mesh.objects[oi];
    Check(!o.name.empty() && o.name.size() <= 254, "object name length: " + o.name);
    // Vertex and triangle counts are stored in 16 bits; a larger one would be cut off by the casts
    // below.
    Check(o.vertices.size() <= 0xFFFF, "too many vertices in " + o.name);
    Check(o.triangles.size() <= 0xFFFF, "too many triangles in " + o.name);
    Check(o.uvs.empty() || o.uvs.size() == o.vertices.size(), "UVs not one per vertex in " + o.name);
    // Object 2 may name 0, 1 or a negative parent, while object 0 can have none.
    Check(o.parent < static_cast<int>(oi), "parent after child: " + o.name);
    for (const auto& t : o.triangles)
      for (uint16_t i : t) Check(i < o.vertices.size(), "index out of range in " + o.name);
    Check(names.insert(o.name).second, "object name used twice: " + o.name);
    // An empty material name counts as known and later writes no material group.
    bool known = o.material.empty();
    for (const auto& m : mesh.materials) known |= m.name == o.material;
    Check(known, "unknown material " + o.material + " in " + o.name);

    w.Begin(0x4000);
    w.Str(o.name);
    w.Begin(0x4100);
    w.Begin(0x4110);
    w.U16(static_cast<uint16_t>(o.vertices.size()));
    for (const auto& v : o.vertices) FileVector(w, v);
    w.End();
    w.Begin(0x4120);
    w.U16(static_cast<uint16_t>(o.triangles.size()));
    for (const auto& t : o.triangles) {
      // Exchanging y and z mirrors the mesh and so flips its winding; writing corners 0, 1, 2 as
      // 2, 1, 0 turns it back.
      w.U16(t[2]);
      w.U16(t[1]);
      w.U16(t[0]);
      w.U16(7);  // edge visibility flags
    }
    if (!o.material.empty()) {
      w.Begin(0x4130);
      w.Str(o.material);
      w.U16(static_cast<uint16_t>(o.triangles.size()));
      for (size_t f = 0; f < o.triangles.size(); ++f) w.U16(static_cast<uint16_t>(f));
      w.End();
    }
    // Closes the face chunk only now, because the material group is nested inside it.
    w.End();
    if (!o.uvs.empty()) {
      w.Begin(0x4140);
      w.U16(static_cast<uint16_t>(o.uvs.size()));
      for (const auto& uv : o.uvs) {
        w.F32(uv.x);
        w.F32(1.0f - uv.y);
      }
      w.End();
    }
    w.Begin(0x4160);  // local axes and origin: identity
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (float f : m) w.F32(f);
    w.End();
    w.End();
    w.End();
  }
  w.End();  // 0x3D3D

  w.Begin(0xB000);
  w.Begin(0xB008);
  w.U32(mesh.startFrame);
  w.U32(mesh.endFrame);
  w.End();
  // Nodes follow the order of mesh.objects, so a parent's object index is its node index as well.
  for (const auto& o : mesh.objects) {
    w.Begin(0xB002);
    w.Begin(0xB010);
    w.Str(o.name);
    w.U16(0);
    w.U16(0);
    w.U16(o.parent < 0 ? 0xFFFF : static_cast<uint16_t>(o.parent));
    w.End();
    w.Begin(0xB013);
    FileVector(w, o.pivot);
    w.End();
    VectorTrack(w, 0xB020, o.position, D3DXVECTOR3(0, 0, 0));
    w.Begin(0xB021);
    if (o.rotation.empty()) {
      TrackHeader(w, 1);
      w.U32(0);
      w.U16(0);
      w.F32(0);
      FileVector(w, D3DXVECTOR3(0, 1, 0));
    } else {
      TrackHeader(w, o.rotation.size());
      for (const auto& k : o.rotation) {
        w.U32(k.frame);
        w.U16(0);
        w.F32(k.angle);
        FileVector(w, k.axis);
      }
    }
    w.End();
    VectorTrack(w, 0xB022, o.scale, D3DXVECTOR3(1, 1, 1));
    w.End();
  }
  w.End();  // 0xB000
  w.End();  // 0x4D4D
  return w.Take();
}

void EmitMesh(const std::string& winPath, const Mesh& mesh, Req req) {
  const Bytes bytes = Write3DS(mesh);
  T3DModel back;
  T3DSLoader reader;
  // The size test must come before the loop, which indexes back.Objects by the mesh's own count.
  bool same = reader.LoadModel(back, "", &bytes) && back.Objects.size() == mesh.objects.size();
  for (size_t i = 0; same && i < mesh.objects.size(); ++i) {
    const T3DObject& o = back.Objects[i];
    same = o.Name == mesh.objects[i].name && o.Vertices.size() == mesh.objects[i].vertices.size() &&
           o.Faces.size() == mesh.objects[i].triangles.size() && o.ParentIndex == mesh.objects[i].parent;
  }
  // Throws before Emit, so a mesh that fails the comparison is not written.
  Check(same, "the game's reader does not read back " + winPath);
  Emit(winPath, bytes, req);
}

}  // namespace dg
