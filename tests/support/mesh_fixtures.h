// Byte-level builders of 3DS chunk data for reader and model tests: well-formed pieces and
// the malformed ones (wrong lengths, missing terminators) the generator would never write.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixture3ds {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}
inline Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes F32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return U32(u);
}
inline Bytes Vec(float x, float y, float z) { return Cat({F32(x), F32(y), F32(z)}); }
inline Bytes Str(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
// A chunk whose length field is right, or the given one.
inline Bytes Ch(uint16_t id, const Bytes& body) { return Cat({U16(id), U32(uint32_t(body.size() + 6)), body}); }
inline Bytes ChLen(uint16_t id, uint32_t length, const Bytes& body) { return Cat({U16(id), U32(length), body}); }

// Main chunk with an editor chunk (first sub-chunk a dummy) holding body, then extra chunks.
inline Bytes File(const Bytes& editorBody, const Bytes& after = {}) {
  return Ch(0x4D4D, Cat({Ch(0x0002, U32(3)), Ch(0x3D3D, Cat({Ch(0x3D3E, U32(3)), editorBody})), after}));
}
inline Bytes Material(const std::string& name, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255) {
  return Ch(0xAFFF, Cat({Ch(0xA000, Str(name)), Ch(0xA020, Ch(0x0011, {r, g, b}))}));
}
inline Bytes Object(const std::string& name, const Bytes& meshBody) { return Ch(0x4000, Cat({Str(name), Ch(0x4100, meshBody)})); }
inline Bytes Vertices(std::initializer_list<std::array<float, 3>> vs) {
  Bytes b = U16(uint16_t(vs.size()));
  for (const auto& v : vs) b = Cat({b, Vec(v[0], v[1], v[2])});
  return Ch(0x4110, b);
}
inline Bytes Faces(std::initializer_list<std::array<uint16_t, 3>> fs, const Bytes& sub = {}) {
  Bytes b = U16(uint16_t(fs.size()));
  for (const auto& f : fs) b = Cat({b, U16(f[0]), U16(f[1]), U16(f[2]), U16(7)});
  return Ch(0x4120, Cat({b, sub}));
}
inline Bytes FaceMaterial(const std::string& name) { return Ch(0x4130, Cat({Str(name), U16(1), U16(0)})); }
inline Bytes Track(uint16_t id, uint32_t count, const Bytes& keys) { return Ch(id, Cat({U16(0), U32(0), U32(0), U32(count), keys})); }
inline Bytes VecKey(uint32_t frame, float x, float y, float z) { return Cat({U32(frame), U16(0), Vec(x, y, z)}); }
inline Bytes RotKey(uint32_t frame, float angle, float x, float y, float z) { return Cat({U32(frame), U16(0), F32(angle), Vec(x, y, z)}); }
inline Bytes NodeHeader(const std::string& name, uint16_t parent) { return Ch(0xB010, Cat({Str(name), U16(0), U16(0), U16(parent)})); }
inline Bytes Keyframer(const Bytes& body) { return Ch(0xB000, body); }

}  // namespace fixture3ds
