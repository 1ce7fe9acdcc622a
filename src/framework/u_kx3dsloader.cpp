/*
 * Walks a 3DS file held in memory as nested chunks and appends what it finds to the caller's
 * model. One read position, Pos, runs forward through Stream, and the end of the enclosing chunk
 * bounds the reads. The loops read a header into Current, branch on its ID and move past the
 * chunk, so unknown contents do not disturb the next sibling. Face groups look up materials by
 * name, and keyframer nodes look up objects, among those already read, so file order matters. An
 * unterminated object, group or node name sets Failed, which ends the nested loops.
 */
#include "framework/u_kx3dsloader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files.h"

namespace {

// IDs of the 3DS chunks the loops tell apart; kVersion and kMeshMatrix are named, but their
// contents are passed over.
constexpr uint16_t kMain = 0x4D4D, kVersion = 0x0002, kEditor = 0x3D3D, kObject = 0x4000, kMesh = 0x4100,
                   kVertices = 0x4110, kFaces = 0x4120, kFaceMaterial = 0x4130, kTexCoords = 0x4140,
                   kMeshMatrix = 0x4160, kMaterial = 0xAFFF, kMaterialName = 0xA000, kDiffuse = 0xA020,
                   kTextureMap = 0xA200, kColorFloat = 0x0010, kColor24 = 0x0011, kKeyframer = 0xB000,
                   kNode = 0xB002, kFrameRange = 0xB008, kNodeHeader = 0xB010, kPivot = 0xB013,
                   kPositionTrack = 0xB020, kRotationTrack = 0xB021, kScaleTrack = 0xB022;

constexpr int32_t kMaxString = 255;  // a name field: 254 characters and the terminator

// ASCII-only case folding, as the material names are compared.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // Bytes outside a..z must match exactly, so accented letters keep their case.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// 0 .. 1 float colour component to a byte; anything else is clamped, NaN gives 0.
uint8_t ColorByte(float f) {
  // The negated test also catches NaN, for which every ordered comparison is false.
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  // Rounds to nearest: 0.5 gives 127.5 and so 128.
  return static_cast<uint8_t>(std::lround(f * 255.0f));
}

// The key of the track with this frame number, appended when there is none yet; null when
// the track already holds as many keys as its 16-bit count can say.
template <class Key>
Key* KeyForFrame(std::vector<Key>& keys, uint16_t frame) {
  for (auto& k : keys)
    if (k.Frame == frame) return &k;
  if (keys.size() >= 0xFFFF) return nullptr;
  // Appending can move the array, so a returned pointer holds only until the next call for the
  // same track.
  keys.push_back(Key{});
  keys.back().Frame = frame;
  return &keys.back();
}

}  // namespace

// Uses the bytes of Source when given and reads FileName otherwise. Target is not cleared, so
// objects and materials are added to those it already has. A missing file leaves it untouched,
// while a failure during parsing leaves in it what was read up to then.
bool T3DSLoader::LoadModel(T3DModel& Target, const std::string& FileName, const std::vector<uint8_t>* Source) {
  if (Source) {
    Stream = *Source;
  } else {
    try {
      Stream = plat::ReadFile(FileName);
    } catch (const plat::FileError&) {
      return false;
    }
  }
  Model = &Target;
  Pos = 0;
  Failed = false;
  Nesting = 0;
  NodeObject = nullptr;

  // The whole stream is treated as one parent chunk, so the root header gets the same bounds check
  // as the others.
  T3DChunk whole;
  whole.End = Stream.size();
  bool ok = ReadChunkHeader(Current, whole) && Current.ID == kMain;
  if (ok) {
    T3DChunk main = Current;
    ReadSceneChunks(main);
    ok = !Failed;
  }
  // Success and failure both come through here, so the loader keeps neither the file's bytes nor a
  // pointer to the caller's model.
  ReleaseBuffers();
  Model = nullptr;
  return ok;
}

void T3DSLoader::ReleaseBuffers() {
  Stream.clear();
  Stream.shrink_to_fit();
  Pos = 0;
}

// Reads the 6-byte header at Pos, a 16-bit ID and a 32-bit length that includes the header, and
// leaves Pos at the body. False means that the parent has no further usable chunk; the loops take
// it as their normal end, not as a failure.
bool T3DSLoader::ReadChunkHeader(T3DChunk& Chunk, const T3DChunk& Parent) {
  if (Remaining(Parent) < 6) return false;
  uint16_t id;
  uint32_t length;
  std::memcpy(&id, &Stream[Pos], 2);
  std::memcpy(&length, &Stream[Pos + 2], 4);
  if (length < 6) return false;  // a chunk shorter than its own header: nothing after it can be trusted
  Chunk.ID = id;
  Chunk.Length = length;
  Chunk.Start = Pos;
  // A chunk that claims more than its parent holds is cut to the parent: with Pos 90, parent end
  // 100 and length 50, End is 100. Comparing by subtraction keeps a huge length from overflowing
  // the sum.
  Chunk.End = Parent.End - Pos < length ? Parent.End : Pos + length;
  Chunk.BytesRead = 6;
  Pos += 6;
  return true;
}

void T3DSLoader::PassOver(T3DChunk& Chunk) {
  // Pos only moves forward, so a second call for the same chunk changes nothing.
  if (Pos < Chunk.End) Pos = Chunk.End;
  Chunk.BytesRead = static_cast<int32_t>(Pos - Chunk.Start);
}

// Like the number and vector readers below, it returns false on too few bytes and then leaves both
// Pos and the destination as they were.
bool T3DSLoader::ReadU16(const T3DChunk& Chunk, uint16_t& v) {
  if (Remaining(Chunk) < 2) return false;
  std::memcpy(&v, &Stream[Pos], 2);
  Pos += 2;
  return true;
}

bool T3DSLoader::ReadU32(const T3DChunk& Chunk, uint32_t& v) {
  if (Remaining(Chunk) < 4) return false;
  std::memcpy(&v, &Stream[Pos], 4);
  Pos += 4;
  return true;
}

bool T3DSLoader::ReadFloat(const T3DChunk& Chunk, float& v) {
  if (Remaining(Chunk) < 4) return false;
  std::memcpy(&v, &Stream[Pos], 4);
  Pos += 4;
  return true;
}

bool T3DSLoader::ReadVector(const T3DChunk& Chunk, D3DXVECTOR3& v) {
  if (Remaining(Chunk) < 12) return false;
  float f[3];
  std::memcpy(f, &Stream[Pos], 12);
  Pos += 12;
  // The file's y and z change places, so a stored (1, 2, 3) becomes (1, 3, 2). This mirrors the
  // geometry, which is why ReadFaces reverses the corner order.
  v = D3DXVECTOR3(f[0], f[2], f[1]);
  return true;
}

// Returns the bytes consumed with the terminator, so "Box" gives 4 and an empty name 1. Without a
// terminator inside the chunk and the first 255 bytes it returns -1, and Pos and Out stay as they
// were.
int32_t T3DSLoader::ReadCString(std::string& Out, const T3DChunk& Chunk) {
  const size_t avail = Remaining(Chunk);
  const size_t limit = avail < size_t(kMaxString) ? avail : size_t(kMaxString);
  const void* nul = limit ? std::memchr(&Stream[Pos], 0, limit) : nullptr;
  if (!nul) return -1;
  const size_t len = static_cast<const uint8_t*>(nul) - &Stream[Pos];
  Out.assign(reinterpret_cast<const char*>(&Stream[Pos]), len);
  Pos += len + 1;
  return static_cast<int32_t>(len + 1);
}

// ---------------------------------------------------------------- loops

void T3DSLoader::ReadSceneChunks(T3DChunk& Parent) {
  // Current is shared by all the loops, so each one saves it on entry and restores it for its
  // caller.
  T3DChunk saved = Current;
  while (!Failed && ReadChunkHeader(Current, Parent)) {
    // A local copy is needed because nested loops read their own headers into Current.
    T3DChunk chunk = Current;
    switch (chunk.ID) {
      case kEditor:
        // Nesting bounds the recursion, so a deeply nested file cannot exhaust the stack; beyond
        // the limit the chunk is skipped whole.
        if (Nesting < MaxNesting) {
          // Its first sub-chunk, whatever it is, is passed over.
          if (ReadChunkHeader(Scratch, chunk)) PassOver(Scratch);
          ++Nesting;
          ReadSceneChunks(chunk);
          --Nesting;
        }
        break;
      case kObject: {
        // The reference to the new object stays valid while its chunks are read, since
        // ReadObjectChunks adds no objects.
        Model->Objects.emplace_back();
        Model->ObjectCount = static_cast<int32_t>(Model->Objects.size());
        if (ReadCString(Model->Objects.back().Name, chunk) < 0) {
          Failed = true;
          break;
        }
        ReadObjectChunks(chunk, Model->Objects.back());
        break;
      }
      // Materials keep their file order, and their position is the number stored later as
      // MaterialIndex.
      case kMaterial:
        Model->Materials.emplace_back();
        Model->MaterialCount = static_cast<int32_t>(Model->Materials.size());
        ReadMaterialChunks(chunk, Model->Materials.back());
        break;
      case kKeyframer:
        ReadKeyframerChunks(chunk);
        break;
      case kVersion:
      default:
        break;
    }
    if (Failed) break;
    // Every handler here consumes its whole chunk.
    PassOver(chunk);
  }
  // Leftover bytes too short for a header, or a bad header, are skipped here, so the caller goes
  // on at the next sibling.
  PassOver(Parent);
  Current = saved;
}

// Reads the sub-chunks of Chunk with the object table (bounded nesting), then moves past it.
void T3DSLoader::ReadNestedObjectChunks(T3DChunk& Chunk, T3DObject& Obj) {
  if (Nesting < MaxNesting) {
    ++Nesting;
    ReadObjectChunks(Chunk, Obj);
    --Nesting;
  }
  PassOver(Chunk);
}

void T3DSLoader::ReadObjectChunks(T3DChunk& Parent, T3DObject& Obj) {
  T3DChunk saved = Current;
  while (!Failed && ReadChunkHeader(Current, Parent)) {
    T3DChunk chunk = Current;
    switch (chunk.ID) {
      // The mesh's sub-chunks are read with this same table into the same object. A repeated list
      // of one kind replaces the earlier one.
      case kMesh:
        ReadNestedObjectChunks(chunk, Obj);
        break;
      case kVertices:
        ReadVertices(chunk, Obj);
        break;
      case kFaces:
        // After the list come its sub-chunks (the face material groups): they are read with
        // this loop's own table, kept inside the face chunk.
        ReadFaces(chunk, Obj);
        ReadNestedObjectChunks(chunk, Obj);
        break;
      case kFaceMaterial:
        ReadFaceMaterial(chunk, Obj);
        break;
      case kTexCoords:
        ReadTexCoords(chunk, Obj);
        break;
      case kMeshMatrix:
      default:
        PassOver(chunk);
        break;
    }
  }
  PassOver(Parent);
  Current = saved;
}

void T3DSLoader::ReadMaterialChunks(T3DChunk& Parent, T3DMaterial& Mat) {
  T3DChunk saved = Current;
  while (!Failed && ReadChunkHeader(Current, Parent)) {
    T3DChunk chunk = Current;
    switch (chunk.ID) {
      // Unlike ReadCString, a name without a terminator is accepted here and ends with the chunk.
      case kMaterialName: {
        // At most 254 characters are kept; the rest of the body is passed over.
        const size_t avail = Remaining(chunk);
        size_t len = 0;
        while (len < avail && len < size_t(kMaxString - 1) && Stream[Pos + len] != 0) ++len;
        Mat.Name.assign(reinterpret_cast<const char*>(&Stream[Pos]), len);
        PassOver(chunk);
        break;
      }
      case kDiffuse:
        // Only the first colour sub-chunk is read; what follows it inside the chunk is read
        // with this loop's table, which skips further colours.
        ReadColorChunk(chunk, Mat);
        if (Nesting < MaxNesting) {
          ++Nesting;
          ReadMaterialChunks(chunk, Mat);
          --Nesting;
        }
        PassOver(chunk);
        break;
      case kTextureMap:
        if (Nesting < MaxNesting) {
          ++Nesting;
          ReadMaterialChunks(chunk, Mat);
          --Nesting;
        }
        PassOver(chunk);
        break;
      default:
        PassOver(chunk);
        break;
    }
  }
  PassOver(Parent);
  Current = saved;
}

void T3DSLoader::ReadKeyframerChunks(T3DChunk& Parent) {
  T3DChunk saved = Current;
  while (!Failed && ReadChunkHeader(Current, Parent)) {
    T3DChunk chunk = Current;
    switch (chunk.ID) {
      case kNode:
        // Cleared around each node, so tracks that come without a matching header are dropped and
        // not added to the previous node's object.
        NodeObject = nullptr;
        ReadNodeChunks(chunk);
        NodeObject = nullptr;
        break;
      case kFrameRange: {
        uint32_t first, last;
        // Both numbers must be present; otherwise the model keeps its old range.
        if (ReadU32(chunk, first) && ReadU32(chunk, last)) {
          Model->StartFrame = static_cast<float>(first);
          Model->EndFrame = static_cast<float>(last);
        }
        break;
      }
      default:
        break;
    }
    PassOver(chunk);
  }
  PassOver(Parent);
  Current = saved;
}

void T3DSLoader::ReadNodeChunks(T3DChunk& Parent) {
  T3DChunk saved = Current;
  while (!Failed && ReadChunkHeader(Current, Parent)) {
    T3DChunk chunk = Current;
    switch (chunk.ID) {
      case kNodeHeader: {
        std::string name;
        if (ReadCString(name, chunk) < 0) {
          Failed = true;
          break;
        }
        // The first object with exactly this name, case included, receives the node's data. If
        // none matches, NodeObject stays null and the pivot and tracks that follow are skipped.
        NodeObject = nullptr;
        for (auto& o : Model->Objects)
          if (o.Name == name) {
            NodeObject = &o;
            break;
          }
        uint16_t flags1, flags2, parent;
        // A header cut short leaves ParentIndex unchanged. 0xFFFF becomes -1, and other values are
        // stored as they stand.
        if (NodeObject && ReadU16(chunk, flags1) && ReadU16(chunk, flags2) && ReadU16(chunk, parent))
          NodeObject->ParentIndex = parent == 0xFFFF ? -1 : parent;
        break;
      }
      case kPivot:
        if (NodeObject) ReadVector(chunk, NodeObject->Pivot);
        break;
      case kPositionTrack:
        if (NodeObject) ReadPositionTrack(chunk, *NodeObject);
        break;
      case kRotationTrack:
        if (NodeObject) ReadRotationTrack(chunk, *NodeObject);
        break;
      case kScaleTrack:
        if (NodeObject) ReadScaleTrack(chunk, *NodeObject);
        break;
      default:
        break;
    }
    if (Failed) break;
    PassOver(chunk);
  }
  PassOver(Parent);
  Current = saved;
}

// ---------------------------------------------------------------- chunk readers

void T3DSLoader::ReadVertices(T3DChunk& Chunk, T3DObject& Obj) {
  uint16_t count = 0;
  ReadU16(Chunk, count);
  // The count is limited to the vectors of 12 bytes that really fit: a count of 1000 with 120
  // bytes left gives 10 vertices. The reads below therefore cannot run short.
  const size_t n = std::min<size_t>(count, Remaining(Chunk) / 12);
  Obj.Vertices.resize(n);
  for (auto& v : Obj.Vertices) ReadVector(Chunk, v);
  Obj.VertexCount = static_cast<int32_t>(n);
  PassOver(Chunk);
}

void T3DSLoader::ReadFaces(T3DChunk& Chunk, T3DObject& Obj) {
  uint16_t count = 0;
  ReadU16(Chunk, count);
  // A face takes 8 bytes: three 16-bit corner indices and a flags word, which is read but not
  // kept.
  const size_t n = std::min<size_t>(count, Remaining(Chunk) / 8);
  Obj.Faces.resize(n);
  for (auto& f : Obj.Faces) {
    uint16_t a = 0, b = 0, c = 0, flags = 0;
    ReadU16(Chunk, a);
    ReadU16(Chunk, b);
    ReadU16(Chunk, c);
    ReadU16(Chunk, flags);
    // Corners 0, 1, 2 are stored as 2, 1, 0, which undoes the turn of the winding caused by the
    // axis swap in ReadVector.
    f = {c, b, a};
  }
  Obj.FaceCount = static_cast<int32_t>(n);
  // Pos stays right behind the list instead of moving to the chunk's end, because the caller still
  // reads the sub-chunks there.
  Chunk.BytesRead = static_cast<int32_t>(Pos - Chunk.Start);
}

// Gives the object one material for all its faces: the group's name is used, its face list is
// passed over, and a later group overrides an earlier one.
void T3DSLoader::ReadFaceMaterial(T3DChunk& Chunk, T3DObject& Obj) {
  std::string name;
  if (ReadCString(name, Chunk) < 0) {
    Failed = true;
    return;
  }
  for (int32_t i = 0; i < Model->MaterialCount; ++i) {
    // With materials Red and Blue, the name "blue" sets -1 at index 0 and then 1 at index 1. An
    // unknown name ends at -1, and without any materials the index keeps its value.
    if (SameNameIgnoringCase(Model->Materials[size_t(i)].Name, name)) {
      Obj.MaterialIndex = i;
      break;
    }
    Obj.MaterialIndex = -1;
  }
  PassOver(Chunk);
}

void T3DSLoader::ReadTexCoords(T3DChunk& Chunk, T3DObject& Obj) {
  uint16_t count = 0;
  ReadU16(Chunk, count);
  // Each entry is two floats, 8 bytes, stored in file order; the count is independent of
  // VertexCount.
  const size_t n = std::min<size_t>(count, Remaining(Chunk) / 8);
  Obj.TexCoords.resize(n);
  for (auto& t : Obj.TexCoords) {
    ReadFloat(Chunk, t[0]);
    ReadFloat(Chunk, t[1]);
  }
  Obj.TexCoordCount = static_cast<int32_t>(n);
  PassOver(Chunk);
}

void T3DSLoader::ReadColorChunk(T3DChunk& Chunk, T3DMaterial& Mat) {
  // Scratch takes the sub-chunk's header so that Current is left alone. A colour of another kind,
  // or one cut short, is passed over and leaves Mat.Color unchanged.
  if (ReadChunkHeader(Scratch, Chunk)) {
    if (Scratch.ID == kColor24 && Remaining(Scratch) >= 3) {
      std::memcpy(Mat.Color.data(), &Stream[Pos], 3);
    } else if (Scratch.ID == kColorFloat && Remaining(Scratch) >= 12) {
      float f[3];
      std::memcpy(f, &Stream[Pos], 12);
      Mat.Color = {ColorByte(f[0]), ColorByte(f[1]), ColorByte(f[2])};
    }
    PassOver(Scratch);
  }
  // Pos is now behind the first sub-chunk only, where the caller continues.
  Chunk.BytesRead = static_cast<int32_t>(Pos - Chunk.Start);
}

bool T3DSLoader::ReadTrackHeader(T3DChunk& Chunk, uint32_t& Count) {
  // The header is 14 bytes: 10 are skipped and the last 4 hold the count.
  if (Remaining(Chunk) < 14) return false;
  Pos += 10;
  ReadU32(Chunk, Count);
  // Only the low 16 bits count, so 0x00010002 means 2 keys; this matches the 16-bit key counts of
  // the object.
  Count &= 0xFFFF;
  return true;
}

bool T3DSLoader::ReadKeyStart(T3DChunk& Chunk, uint16_t& Frame) {
  uint32_t frame;
  uint16_t flags;
  if (!ReadU32(Chunk, frame) || !ReadU16(Chunk, flags)) return false;
  // The frame is cut to 16 bits, so 65537 becomes 1.
  Frame = static_cast<uint16_t>(frame);
  // Bits 0 to 4 announce tension, continuity, bias, ease to and ease from: one Single each.
  size_t extra = 0;
  // Flags 0x0005 set bits 0 and 2, so 8 bytes are skipped; the values themselves are not kept.
  for (int bit = 0; bit < 5; ++bit)
    if (flags & (1u << bit)) extra += 4;
  if (Remaining(Chunk) < extra) return false;
  Pos += extra;
  return true;
}

// Position and scale tracks: one vector per key; a key for a frame already read replaces it.
template <typename Key>
void T3DSLoader::ReadVectorTrack(T3DChunk& Chunk, std::vector<Key>& Keys, uint16_t& KeyCount) {
  uint32_t count = 0;
  if (!ReadTrackHeader(Chunk, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t frame;
    D3DXVECTOR3 value;
    // The whole key is read before a slot is made for it, so a track cut short keeps its complete
    // keys and gains no empty one.
    if (!ReadKeyStart(Chunk, frame) || !ReadVector(Chunk, value)) break;
    Key* key = KeyForFrame(Keys, frame);
    if (!key) break;
    key->Value = value;
  }
  // Taken from the vector and not from the file's count, because repeated frames share a key:
  // frames 0, 10, 10 give 2 keys, the second with the last value.
  KeyCount = static_cast<uint16_t>(Keys.size());
}

void T3DSLoader::ReadPositionTrack(T3DChunk& Chunk, T3DObject& Obj) {
  ReadVectorTrack(Chunk, Obj.PositionKeys, Obj.PositionKeyCount);
}

void T3DSLoader::ReadScaleTrack(T3DChunk& Chunk, T3DObject& Obj) {
  ReadVectorTrack(Chunk, Obj.ScaleKeys, Obj.ScaleKeyCount);
}

// Reads an angle and an axis per key and stores them as a quaternion. Each key's turn is relative
// to the key before it, so Cumulative carries the total: turns of 30 and 40 degrees about one axis
// give 30 and 70.
void T3DSLoader::ReadRotationTrack(T3DChunk& Chunk, T3DObject& Obj) {
  uint32_t count = 0;
  if (!ReadTrackHeader(Chunk, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t frame;
    float angle;
    D3DXVECTOR3 axis;
    if (!ReadKeyStart(Chunk, frame) || !ReadFloat(Chunk, angle) || !ReadVector(Chunk, axis)) break;
    T3DRotationKey* key = KeyForFrame(Obj.RotationKeys, frame);
    if (!key) break;
    D3DXQuaternionRotationAxis(&key->Rotation, &axis, angle);
    // The key's place in the vector can differ from i, because a repeated frame returns an
    // existing key.
    const size_t k = static_cast<size_t>(key - Obj.RotationKeys.data());
    if (k == 0)
      key->Cumulative = key->Rotation;
    else
      D3DXQuaternionMultiply(&key->Cumulative, &key->Rotation, &Obj.RotationKeys[k - 1].Cumulative);
  }
  // As in the vector tracks, this is the number of distinct frames held.
  Obj.RotationKeyCount = static_cast<uint16_t>(Obj.RotationKeys.size());
}
