// The device's resources: textures with their levels and locks, vertex and index buffers.
#include "platform/d3d.h"

#include <algorithm>

#include "platform/d3d_trace.h"

namespace plat {

// ---------------------------------------------------------------- resources
Resource::Resource(Device* owner, uint32_t id, uint32_t usage, D3DPOOL pool, bool isTexture)
    : owner_(owner), isTexture_(isTexture), id_(id), usage_(usage), pool_(pool) {
  // A resource made without an owner skips registration, and later its trace lines and device
  // calls too. This runs in the base constructor, before the derived buffer or texture part
  // exists, so at this point the device can only store the pointer.
  if (owner_) owner_->Register(this);
}

Resource::~Resource() {
  // The derived part is already destroyed here, so the texels or buffer bytes can no longer be
  // reached through this pointer.
  if (owner_) owner_->Unregister(this);
}

void Resource::PreLoad() {
  if (owner_) owner_->DoPreLoad(*this);
}

MemoryBuffer::MemoryBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, D3DPOOL pool,
                           const char* traceTag)
    : Resource(owner, id, usage, pool, false), data_(length, 0), traceTag_(traceTag) {}

// A size of 0 means everything from offset to the end: in a 100-byte buffer, offset 40 locks 60
// bytes. Offset 100 passes as an empty range, 101 fails.
Result MemoryBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
  if (!data) return D3DERR_INVALIDCALL;
  if (size == 0) {
    if (offset > Size()) return D3DERR_INVALIDCALL;
    size = Size() - offset;
  }
  // Summed in 64 bits because a 32-bit sum could wrap: offset 0xFFFFFFF0 plus size 0x20 would give
  // 0x10 and pass.
  if (static_cast<uint64_t>(offset) + size > Size()) return D3DERR_INVALIDCALL;
  *data = data_.data() + offset;
  // Locks are counted, so they may nest or overlap; each needs its own Unlock.
  ++locks_;
  // Marked when the lock is taken, since Unlock is not told whether anything was written.
  if (!(flags & D3DLOCK_READONLY)) Dirty = true;
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("Lock " + std::string(traceTag_) + "#" + std::to_string(Id()) + " " +
                          std::to_string(offset) + " " + std::to_string(size) + " " + trace::LockFlagsName(flags));
  return S_OK;
}

Result MemoryBuffer::Unlock() {
  if (locks_ <= 0) return D3DERR_INVALIDCALL;
  --locks_;
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("Unlock " + std::string(traceTag_) + "#" + std::to_string(Id()));
  return S_OK;
}

VertexBuffer::VertexBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool)
    : MemoryBuffer(owner, id, length, usage, pool, "vb"), fvf_(fvf) {}

Result VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* d) const {
  if (!d) return D3DERR_INVALIDCALL;
  *d = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), Size(), fvf_};
  return S_OK;
}

IndexBuffer::IndexBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, D3DFORMAT format,
                         D3DPOOL pool)
    : MemoryBuffer(owner, id, length, usage, pool, "ib"), format_(format) {}

Result IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* d) const {
  if (!d) return D3DERR_INVALIDCALL;
  *d = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, Usage(), Pool(), Size()};
  return S_OK;
}

Texture::Texture(Device* owner, uint32_t id, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 D3DFORMAT format, D3DPOOL pool)
    : Resource(owner, id, usage, pool, true), format_(format) {
  uint32_t w = width, h = height;
  // Halves each side down to 1 and stops at 1 x 1 even if more levels were asked for: 8 x 2 gives
  // 4 x 1, 2 x 1, 1 x 1, so four levels at most.
  for (uint32_t i = 0; i < levels; ++i) {
    size_t bytes = static_cast<size_t>(w) * h * FormatBytes(format);
    // A new level starts dirty, which keeps DropMemoryCopy from discarding it until that mark is
    // cleared.
    levels_.push_back(Level{w, h, std::vector<uint8_t>(bytes, 0), true, 0});
    if (w == 1 && h == 1) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
}

size_t Texture::LevelBytes(uint32_t level) const {
  return static_cast<size_t>(levels_[level].width) * levels_[level].height * FormatBytes(format_);
}

// The pointer lasts only until DropMemoryCopy next succeeds, as that frees the storage behind it.
const uint8_t* Texture::LevelData(uint32_t level) const {
  Restore();
  return levels_[level].bits.data();
}

// True means the texels are no longer held in memory, including when they were dropped earlier.
// One dirty or locked level keeps all of them.
bool Texture::DropMemoryCopy() {
  if (!inMemory_) return true;
  if (keepCopy_) return false;
  for (const Level& l : levels_)
    if (l.dirty || l.locks > 0) return false;
  // Swapping with an empty vector releases the storage; clear() would keep the capacity.
  for (Level& l : levels_) std::vector<uint8_t>().swap(l.bits);
  inMemory_ = false;
  return true;
}

void Texture::Restore() const {
  if (inMemory_) return;
  // Set before the reads, so a call that comes back here through the device returns at once
  // instead of recursing.
  inMemory_ = true;
  for (uint32_t i = 0; i < levels_.size(); ++i) {
    // The buffer must have its full size before the device writes into it; without an owner the
    // level stays zero.
    levels_[i].bits.assign(LevelBytes(i), 0);
    if (Owner()) Owner()->DoReadTexture(*this, i, levels_[i].bits.data());
  }
}

Result Texture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* d) const {
  if (!d || level >= levels_.size()) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  *d = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, Usage(), Pool(), static_cast<uint32_t>(LevelBytes(level)),
                       D3DMULTISAMPLE_NONE, l.width, l.height};
  return S_OK;
}

Result Texture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
  if (!locked || level >= levels_.size()) return D3DERR_INVALIDCALL;
  if (!inMemory_) {
    // Locked after its copy was dropped: the copy comes back and stays.
    Restore();
    keepCopy_ = true;
  }
  Level& l = levels_[level];
  uint32_t bpp = FormatBytes(format_);
  uint32_t x = 0, y = 0;
  if (rect) {
    // Right and bottom are exclusive, and empty or inverted rectangles are refused. The checks for
    // negative values make the casts below sound.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(l.width) ||
        rect->bottom > static_cast<int32_t>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    x = static_cast<uint32_t>(rect->left);
    y = static_cast<uint32_t>(rect->top);
  }
  // The pitch is that of the whole level even for a partial lock. At width 64 and 4 bytes per
  // pixel it is 256, and a rectangle starting at (3, 2) begins at byte (2 * 64 + 3) * 4 = 524.
  locked->Pitch = static_cast<int32_t>(l.width * bpp);
  locked->pBits = l.bits.data() + (static_cast<size_t>(y) * l.width + x) * bpp;
  ++l.locks;
  if (!(flags & D3DLOCK_READONLY)) {
    // The level's mark holds back DropMemoryCopy; the one below covers the texture as a whole.
    l.dirty = true;
    Dirty = true;
  }
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("LockRect tex#" + std::to_string(Id()) + " " + std::to_string(level));
  return S_OK;
}

Result Texture::UnlockRect(uint32_t level) {
  // The range check must come first, as it guards the indexing after it.
  if (level >= levels_.size() || levels_[level].locks <= 0) return D3DERR_INVALIDCALL;
  --levels_[level].locks;
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("UnlockRect tex#" + std::to_string(Id()) + " " + std::to_string(level));
  return S_OK;
}

}  // namespace plat
