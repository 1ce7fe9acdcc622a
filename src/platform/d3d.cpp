/*
 * Keeps the state of a Direct3D 8 device in plain memory and hands the real work to a backend
 * through its Do... methods. State setters check and store their values, many mark a bit in
 * dirty_, and draws check their ranges before passing one DrawCall to DoDraw. Resources enter
 * their owner's list by plain pointer, so either side may go first: a dying resource unregisters,
 * a dying device detaches what is left. Direct3D describes the adapters, found or scripted, and
 * CreateDevice picks the recording or the OpenGL backend.
 */
#include "platform/d3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/d3d_trace.h"
#include "platform/device_gl.h"
#include "platform/device_record.h"
#include "platform/system_info.h"

namespace plat {

// ---------------------------------------------------------------- helpers
uint32_t FormatBytes(D3DFORMAT format) {
  // Bytes per pixel or per index. A format outside the list gives 0, which would make empty
  // texture levels, so MakeDetachedTexture tests the format before it builds a Texture.
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_R3G3B2:
      return 1;
    default:
      return 0;
  }
}

// Adds up the bytes of one vertex from its format bits: position, normal and one texture set give
// 12 + 12 + 8 = 32. The draws accept a stride larger than this, which leaves padding between
// vertices.
uint32_t FvfStride(uint32_t fvf) {
  uint32_t s = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: s += 12; break;
    case D3DFVF_XYZRHW: s += 16; break;
    default:
      // Positions with blend weights: code 6 is three floats and one weight, 12 + 4 * ((6 - 4) /
      // 2) = 16 bytes, and each further step of 2 adds one float. No position bits add nothing.
      if (fvf & D3DFVF_POSITION_MASK) s += 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - 4) / 2);
      break;
  }
  if (fvf & D3DFVF_NORMAL) s += 12;
  if (fvf & D3DFVF_PSIZE) s += 4;
  if (fvf & D3DFVF_DIFFUSE) s += 4;
  if (fvf & D3DFVF_SPECULAR) s += 4;
  s += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  return s;
}

// How many vertices or indices n primitives use: 10 triangles take 30 as a list but 12 as a strip
// or fan.
uint32_t VertexCountOf(D3DPRIMITIVETYPE type, uint32_t n) {
  // Without this a strip of no triangles would answer 2. The draws rely on 0 to refuse an empty
  // call, and an unknown type is refused the same way.
  if (n == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

namespace {

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

bool IsBackBufferFormat(D3DFORMAT f) {
  return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_R8G8B8;
}

bool IsTextureFormat(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_A4R4G4B4 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_X1R5G5B5;
}

bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D15S1 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8 ||
         f == D3DFMT_D24X4S4 || f == D3DFMT_D32 || f == D3DFMT_D16_LOCKABLE;
}

// Weak, so remembering the device does not keep it alive; LastCreatedDevice returns null once the
// last owner has let go.
std::weak_ptr<Device>& LastDevice() {
  static std::weak_ptr<Device> d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- resources
Resource::Resource(Device* owner, uint32_t id, uint32_t usage, D3DPOOL pool, bool isTexture)
    : owner_(owner), isTexture_(isTexture), id_(id), usage_(usage), pool_(pool) {
  // Runs before the derived part exists, so Register may do no more than store the pointer. A
  // detached texture comes without an owner and is registered later by AdoptTexture.
  if (owner_) owner_->Register(this);
}

Resource::~Resource() {
  // The derived part (texture levels, buffer bytes) is already destroyed here, so the release that
  // Unregister starts can use only the Resource members. After DetachAllResources the owner is
  // null and nothing is called.
  if (owner_) owner_->Unregister(this);
}

void Resource::PreLoad() {
  if (owner_) owner_->DoPreLoad(*this);
}

MemoryBuffer::MemoryBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, D3DPOOL pool,
                           const char* traceTag)
    : Resource(owner, id, usage, pool, false), data_(length, 0), traceTag_(traceTag) {}

// Hands out a pointer straight into data_, so writes land in the buffer at once and Unlock has
// nothing to copy. Locks may nest; locks_ counts them.
Result MemoryBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
  if (!data) return D3DERR_INVALIDCALL;
  if (size == 0) {
    // Size 0 asks for the rest of the buffer. This test keeps the subtraction from wrapping; an
    // offset equal to the size passes and yields an empty range.
    if (offset > Size()) return D3DERR_INVALIDCALL;
    size = Size() - offset;
  }
  // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass.
  if (static_cast<uint64_t>(offset) + size > Size()) return D3DERR_INVALIDCALL;
  *data = data_.data() + offset;
  ++locks_;
  // Marked at the lock, because the caller writes through the pointer afterwards without telling
  // the buffer.
  if (!(flags & D3DLOCK_READONLY)) Dirty = true;
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("Lock " + std::string(traceTag_) + "#" + std::to_string(Id()) + " " +
                          std::to_string(offset) + " " + std::to_string(size) + " " + trace::LockFlagsName(flags));
  return S_OK;
}

Result MemoryBuffer::Unlock() {
  // An Unlock without a matching Lock is refused, which keeps the count from going below zero.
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
  // Builds the mip chain by halving each side, but not below 1: 8x2 is followed by 4x1, 2x1 and
  // 1x1. The chain ends at 1x1 even when more levels were asked for.
  uint32_t w = width, h = height;
  for (uint32_t i = 0; i < levels; ++i) {
    size_t bytes = static_cast<size_t>(w) * h * FormatBytes(format);
    // A level starts as zeros, dirty and unlocked; being dirty keeps DropMemoryCopy from freeing
    // it until the flag is cleared.
    levels_.push_back(Level{w, h, std::vector<uint8_t>(bytes, 0), true, 0});
    if (w == 1 && h == 1) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
}

// Computed from the dimensions and not from the stored bits, so it still holds when the memory
// copy has been dropped; Restore depends on that. Rows are packed without padding.
size_t Texture::LevelBytes(uint32_t level) const {
  return static_cast<size_t>(levels_[level].width) * levels_[level].height * FormatBytes(format_);
}

const uint8_t* Texture::LevelData(uint32_t level) const {
  // Brings a dropped copy back first. A later DropMemoryCopy frees the memory behind the returned
  // pointer, so it must not be kept across one.
  Restore();
  return levels_[level].bits.data();
}

// Frees the pixels held in memory and returns true when they are gone. A dirty level may hold
// changes that exist nowhere else, and a locked level has a pointer out with the caller, so one
// such level refuses the whole texture.
bool Texture::DropMemoryCopy() {
  if (!inMemory_) return true;
  if (keepCopy_) return false;
  for (const Level& l : levels_)
    if (l.dirty || l.locks > 0) return false;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  for (Level& l : levels_) std::vector<uint8_t>().swap(l.bits);
  inMemory_ = false;
  return true;
}

void Texture::Restore() const {
  if (inMemory_) return;
  // Set before the reads, so that a LevelData call made from within DoReadTexture would not start
  // another restore.
  inMemory_ = true;
  for (uint32_t i = 0; i < levels_.size(); ++i) {
    // Sized first, since DoReadTexture writes into the memory it is given. A texture without an
    // owner keeps the zeros.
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
    // From now on DropMemoryCopy refuses this texture, which spares a texture that is locked
    // repeatedly from being read back each time.
    keepCopy_ = true;
  }
  Level& l = levels_[level];
  uint32_t bpp = FormatBytes(format_);
  uint32_t x = 0, y = 0;
  if (rect) {
    // A given rectangle must lie inside the level and hold at least one pixel; a null one locks
    // the level from its first pixel.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(l.width) ||
        rect->bottom > static_cast<int32_t>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    x = static_cast<uint32_t>(rect->left);
    y = static_cast<uint32_t>(rect->top);
  }
  // The pitch is that of the whole level, even for a partial lock. For a level 64 pixels wide at 4
  // bytes each it is 256, and a rectangle starting at x 8, y 2 points (2 * 64 + 8) * 4 = 544 bytes
  // in.
  locked->Pitch = static_cast<int32_t>(l.width * bpp);
  locked->pBits = l.bits.data() + (static_cast<size_t>(y) * l.width + x) * bpp;
  ++l.locks;
  if (!(flags & D3DLOCK_READONLY)) {
    // Two flags are needed: the level's own tells which level changed and holds off
    // DropMemoryCopy, the resource's tells that something in the texture changed.
    l.dirty = true;
    Dirty = true;
  }
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("LockRect tex#" + std::to_string(Id()) + " " + std::to_string(level));
  return S_OK;
}

Result Texture::UnlockRect(uint32_t level) {
  if (level >= levels_.size() || levels_[level].locks <= 0) return D3DERR_INVALIDCALL;
  --levels_[level].locks;
  if (Owner() && Owner()->Tracing())
    Owner()->AddTraceLine("UnlockRect tex#" + std::to_string(Id()) + " " + std::to_string(level));
  return S_OK;
}

// ---------------------------------------------------------------- device
Device::Device(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, bool tracing)
    : window_(window), caps_(caps), params_(params), tracing_(tracing) {
  // The defaults read the back buffer size and the depth setting from params_, which the
  // initialiser list has already filled.
  ResetStatesToDefaults();
}

// Virtual calls made from here no longer reach a derived class, so a backend whose release hook
// must run has to call DetachAllResources in its own destructor; this call then finds an empty
// list. The members holding textures and buffers are destroyed after this body, when those
// resources have no owner left to call back.
Device::~Device() { DetachAllResources(); }

void Device::DetachAllResources() {
  // The order for each resource matters: pixels are read back while the backend object exists,
  // then that object is released, then the owner is cleared so that the resource's destructor
  // skips Unregister. A texture cut loose this way can be adopted again.
  for (Resource* r : resources_) {
    // A texture outlives its device in memory: a dropped copy comes back while it still can.
    if (r->IsTexture()) static_cast<Texture*>(r)->Restore();
    DoReleaseResource(*r);
    r->owner_ = nullptr;
    // The name belonged to the object just released, and Dirty is set because no backend holds the
    // contents any more.
    r->BackendName = 0;
    r->Dirty = true;
  }
  resources_.clear();
}

void Device::Register(Resource* r) { resources_.push_back(r); }

// A resource that is not in the list is ignored, so one registration leads to one release at most.
// The list is searched from the front, so the cost grows with the number of live resources.
void Device::Unregister(Resource* r) {
  auto it = std::find(resources_.begin(), resources_.end(), r);
  if (it == resources_.end()) return;
  DoReleaseResource(*r);
  resources_.erase(it);
}

// Direct3D 8 wants default-pool resources released before a Reset; the trace line of Reset prints
// this count, which shows what was still held.
int Device::LiveDefaultPoolResources() const {
  int n = 0;
  for (const Resource* r : resources_)
    if (r->Pool() == D3DPOOL_DEFAULT) ++n;
  return n;
}

namespace {

// KK_TRACE_FILE=<path>: every trace line is also appended to that file as it is made, so
// a test can follow a running program's frames from outside.
std::FILE* TraceFile() {
  // Opened once, at the first traced line, and kept open. A failed open is remembered as nullptr
  // and not tried again.
  static std::FILE* f = [] {
    const char* path = std::getenv("KK_TRACE_FILE");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return f;
}

}  // namespace

void Device::AddTraceLine(std::string line) {
  // The argument is already built when this test runs, so callers with costly lines check tracing_
  // themselves first.
  if (!tracing_) return;
  if (std::FILE* f = TraceFile()) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    // Flushed after each line, so a reader outside sees it at once.
    std::fflush(f);
  }
  // Comes last, because the move takes the text that the file write still needs.
  trace_.push_back(std::move(line));
}

// Serves the constructor and a successful Reset. It clears the states to zero and then sets those
// whose default is something else. Letting go of textures, stream and indices can destroy a
// resource, which calls back into Unregister; one that a caller still holds survives but has to be
// set again.
void Device::ResetStatesToDefaults() {
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
  auto rs = [this](D3DRENDERSTATETYPE s, uint32_t v) { renderStates_[s] = v; };
  rs(D3DRS_ZENABLE, params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
  rs(D3DRS_FILLMODE, D3DFILL_SOLID);
  rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  rs(D3DRS_ZWRITEENABLE, 1);
  rs(D3DRS_LASTPIXEL, 1);
  rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
  rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  rs(D3DRS_CULLMODE, D3DCULL_CCW);
  rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  // States are 32-bit words, so float defaults are stored as the bit pattern of the float.
  rs(D3DRS_FOGEND, 0x3F800000);  // 1.0f
  rs(D3DRS_FOGDENSITY, 0x3F800000);
  rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_STENCILFAIL, 1);
  rs(D3DRS_STENCILZFAIL, 1);
  rs(D3DRS_STENCILPASS, 1);
  rs(D3DRS_STENCILMASK, 0xFFFFFFFF);
  rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  rs(D3DRS_CLIPPING, 1);
  rs(D3DRS_LIGHTING, 1);
  rs(D3DRS_COLORVERTEX, 1);
  rs(D3DRS_LOCALVIEWER, 1);
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_POINTSIZE, 0x3F800000);
  rs(D3DRS_MULTISAMPLEANTIALIAS, 1);
  rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF);
  rs(D3DRS_COLORWRITEENABLE, 0xF);
  rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  for (uint32_t s = 0; s < D3D_STAGE_COUNT; ++s) {
    uint32_t* t = stageStates_[s];
    std::fill(t, t + D3D_STAGESTATE_COUNT, 0u);
    // At first only stage 0 is active: it multiplies the texture with the current colour and takes
    // alpha from the texture. The later stages are disabled until the caller sets them.
    t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage s reads texture coordinate set s.
    t[D3DTSS_TEXCOORDINDEX] = s;
    t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    t[D3DTSS_MAXANISOTROPY] = 1;
    t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    textureMatrix_[s] = Identity();
    textures_[s].reset();
  }
  world_ = view_ = projection_ = Identity();
  lights_.clear();
  material_ = D3DMATERIAL8{};
  stream_.reset();
  streamStride_ = 0;
  indices_.reset();
  baseVertexIndex_ = 0;
  fvf_ = 0;
  viewport_ = D3DVIEWPORT8{0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
  inScene_ = false;
  // Whatever the backend applied before counts as stale, so the next use has to apply the full
  // state.
  dirty_ |= DirtyAll;
}

// Fills in missing values, then checks the result. It edits p in place even when it ends in a
// refusal, so Reset and CreateDevice pass a copy.
Result Device::NormalizeParams(HWND window, D3DPRESENT_PARAMETERS& p) {
  if (p.Windowed && window) {
    RECT rc{};
    // The sides are filled separately: width 800 with height 0 keeps 800 and takes the height of
    // the client area. A client rectangle starts at 0, 0, so right and bottom are its size.
    if ((p.BackBufferWidth == 0 || p.BackBufferHeight == 0) && GetClientRect(window, &rc)) {
      if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<uint32_t>(rc.right);
      if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<uint32_t>(rc.bottom);
    }
  }
  // Fullscreen must name its format; there D3DFMT_UNKNOWN stays and is refused below.
  if (p.BackBufferFormat == D3DFMT_UNKNOWN && p.Windowed) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > 16384 ||
      p.BackBufferHeight > 16384)
    return D3DERR_INVALIDCALL;
  if (!IsBackBufferFormat(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  // 0 means no multisampling and 2 to 16 are sample counts. Whether the adapter offers the count
  // is checked in CreateDevice.
  if (p.MultiSampleType == 1 || p.MultiSampleType > 16) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  return S_OK;
}

void Device::ApplyPresentationToWindow() {
  // The window may be absent or already destroyed; then there is nothing to change. The sizes come
  // from params_, so new parameters must be stored before this call.
  if (!window_ || !IsWindow(window_)) return;
  if (params_.Windowed) {
    SetFullscreenDesktop(window_, false);
    SetLogicalSize(window_, 0, 0);
  } else {
    SetFullscreenDesktop(window_, true);
    SetLogicalSize(window_, static_cast<int>(params_.BackBufferWidth), static_cast<int>(params_.BackBufferHeight));
  }
}

Result Device::TestCooperativeLevel() {
  Result r = S_OK;
  // Plays out the loss that SimulateDeviceLoss set up, one step per call. With 2 lost answers, the
  // first two calls return D3DERR_DEVICELOST and the third returns D3DERR_DEVICENOTRESET, as do
  // later ones until a Reset succeeds.
  if (lostAnswers_ > 0) {
    --lostAnswers_;
    if (lostAnswers_ == 0) notReset_ = true;
    r = D3DERR_DEVICELOST;
  } else if (notReset_) {
    r = D3DERR_DEVICENOTRESET;
  }
  // S_OK is left out, so a program that asks before each frame does not fill the trace.
  if (r != S_OK) AddTraceLine("TestCooperativeLevel " + trace::ResultName(r));
  return r;
}

Result Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  // Works on a copy, so a refused Reset leaves both params_ and the caller's structure as they
  // were.
  D3DPRESENT_PARAMETERS p = *params;
  Result r = NormalizeParams(window_, p);
  // A failure requested through FailResets is used up only by a Reset whose parameters are valid.
  if (r == S_OK && failResets_ > 0) {
    --failResets_;
    r = D3DERR_INVALIDCALL;
  }
  if (r == S_OK) {
    if (!p.hDeviceWindow) p.hDeviceWindow = window_;
    r = DoReset(p);  // the backend still sees the old parameters in params_
    if (r == S_OK) params_ = p;
  }
  if (tracing_) {
    AddTraceLine("Reset " + std::to_string(p.BackBufferWidth) + "x" + std::to_string(p.BackBufferHeight) + " " +
                 trace::FormatName(p.BackBufferFormat) + (p.Windowed ? " windowed" : " fullscreen") + " ms=" +
                 std::to_string(p.MultiSampleType) + " depth=" +
                 (p.EnableAutoDepthStencil ? trace::FormatName(p.AutoDepthStencilFormat) : std::string("none")) +
                 " live-default=" + std::to_string(LiveDefaultPoolResources()) +
                 (r == S_OK ? std::string() : " -> " + trace::ResultName(r)));
  }
  if (r != S_OK) {
    // Any failure past the null check, bad parameters included, puts the device into the not-reset
    // state even if it was working before: Present then answers D3DERR_DEVICELOST until a Reset
    // succeeds.
    notReset_ = true;
    return r;
  }
  *params = params_;
  notReset_ = false;
  lostAnswers_ = 0;
  ++resets_;
  // Needs the new params_, since the default viewport and depth test are derived from them.
  ResetStatesToDefaults();
  ApplyPresentationToWindow();
  return S_OK;
}

Result Device::Present(const RECT*, const RECT*, HWND, const void*) {
  AddTraceLine("Present");
  // Runs before the loss check, so a lost device still moves the fixed-step clock and counts a
  // frame; a loop that waits for recovery does not stand still.
  ClockFramePresented();
  if (lostAnswers_ > 0 || notReset_) return D3DERR_DEVICELOST;
  return DoPresent();
}

Result Device::GetBackBufferDesc(uint32_t index, D3DBACKBUFFER_TYPE, D3DSURFACE_DESC* desc) const {
  if (!desc || index >= params_.BackBufferCount) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{params_.BackBufferFormat,
                          D3DRTYPE_SURFACE,
                          D3DUSAGE_RENDERTARGET,
                          D3DPOOL_DEFAULT,
                          params_.BackBufferWidth * params_.BackBufferHeight * FormatBytes(params_.BackBufferFormat),
                          params_.MultiSampleType,
                          params_.BackBufferWidth,
                          params_.BackBufferHeight};
  return S_OK;
}

Result Device::GetDeviceCaps(D3DCAPS8* caps) const {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return S_OK;
}

Result Device::GetViewport(D3DVIEWPORT8* v) const {
  if (!v) return D3DERR_INVALIDCALL;
  *v = viewport_;
  return S_OK;
}

Result Device::SetViewport(const D3DVIEWPORT8* v) {
  if (!v || v->X + v->Width > params_.BackBufferWidth || v->Y + v->Height > params_.BackBufferHeight)
    return D3DERR_INVALIDCALL;
  viewport_ = *v;
  // Marked even when the viewport is unchanged, unlike the render states.
  dirty_ |= DirtyViewport;
  if (tracing_)
    AddTraceLine("SetViewport " + std::to_string(v->X) + " " + std::to_string(v->Y) + " " + std::to_string(v->Width) +
                 "x" + std::to_string(v->Height) + " " + trace::Num(v->MinZ) + " " + trace::Num(v->MaxZ));
  return S_OK;
}

Result Device::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) {
  if (count && !rects) return D3DERR_INVALIDCALL;
  // Clearing depth needs a depth buffer. A refused clear leaves no trace line, whereas the draws
  // are traced before their checks.
  if ((flags & D3DCLEAR_ZBUFFER) && !params_.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
  if (tracing_) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Clear %u %s %08x %s %u", count, trace::ClearFlagsName(flags).c_str(), color,
                  trace::Num(z).c_str(), stencil);
    AddTraceLine(buf);
  }
  return DoClear(count, rects, flags, color, z, stencil);
}

Result Device::BeginScene() {
  // BeginScene and EndScene must alternate. Reset clears the flag too, so an EndScene for a scene
  // that was open before the Reset is refused.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  AddTraceLine("BeginScene");
  return S_OK;
}

Result Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  AddTraceLine("EndScene");
  return S_OK;
}

Result Device::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  // The state number is used directly as an array index, so this test is what keeps it inside
  // renderStates_.
  if (state >= D3D_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
  // Only a changed value makes the backend apply the states again.
  if (renderStates_[state] != value) dirty_ |= DirtyRender;
  renderStates_[state] = value;
  if (tracing_) AddTraceLine("SetRenderState " + trace::RenderStateName(state) + " " + trace::RenderStateValue(state, value));
  return S_OK;
}

Result Device::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) const {
  if (state >= D3D_RENDERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return S_OK;
}

Result Device::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  if (stage >= D3D_STAGE_COUNT || type >= D3D_STAGESTATE_COUNT) return D3DERR_INVALIDCALL;
  // One bit covers the table of all stages; it does not tell which stage changed.
  if (stageStates_[stage][type] != value) dirty_ |= DirtyStages;
  stageStates_[stage][type] = value;
  if (tracing_)
    AddTraceLine("SetTextureStageState " + std::to_string(stage) + " " + trace::StageStateName(type) + " " +
                 trace::StageStateValue(type, value));
  return S_OK;
}

Result Device::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) const {
  if (stage >= D3D_STAGE_COUNT || type >= D3D_STAGESTATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return S_OK;
}

Result Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
  if (!m) return D3DERR_INVALIDCALL;
  // The matrix and its dirty bit are picked first, so comparing, storing and tracing are written
  // once for all kinds. The eight texture matrices share one bit.
  D3DMATRIX* target;
  uint32_t bit;
  if (state == D3DTS_WORLD) {
    target = &world_;
    bit = DirtyWorld;
  } else if (state == D3DTS_VIEW) {
    target = &view_;
    bit = DirtyView;
  } else if (state == D3DTS_PROJECTION) {
    target = &projection_;
    bit = DirtyProjection;
  } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
    target = &textureMatrix_[state - D3DTS_TEXTURE0];
    bit = DirtyTexMatrix;
  } else {
    return D3DERR_INVALIDCALL;
  }
  // Compared byte by byte: 0.0 and -0.0 count as different, which costs a needless update but
  // misses no change.
  if (std::memcmp(target, m, sizeof *m) != 0) dirty_ |= bit;
  *target = *m;
  if (tracing_) AddTraceLine("SetTransform " + trace::TransformName(state) + " " + trace::Matrix(*m));
  return S_OK;
}

Result Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) const {
  if (!m) return D3DERR_INVALIDCALL;
  if (state == D3DTS_WORLD)
    *m = world_;
  else if (state == D3DTS_VIEW)
    *m = view_;
  else if (state == D3DTS_PROJECTION)
    *m = projection_;
  else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    *m = textureMatrix_[state - D3DTS_TEXTURE0];
  else
    return D3DERR_INVALIDCALL;
  return S_OK;
}

// Light numbers index lights_ directly, so this limits how far one call can grow the list; 1023 is
// the highest number accepted.
constexpr uint32_t kMaxLightIndex = 1024;

Result Device::SetLight(uint32_t index, const D3DLIGHT8* light) {
  if (!light || index >= kMaxLightIndex) return D3DERR_INVALIDCALL;
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Slots skipped by the growth stay unset and disabled, and GetLight refuses them.
  if (lights_.size() <= index) lights_.resize(index + 1, LightSlot{D3DLIGHT8{}, false, false});
  // Only the description is replaced; a light that was enabled stays enabled.
  if (!lights_[index].set || std::memcmp(&lights_[index].light, light, sizeof *light) != 0) dirty_ |= DirtyLights;
  lights_[index].light = *light;
  lights_[index].set = true;
  if (tracing_) AddTraceLine("SetLight " + std::to_string(index) + " " + trace::Light(*light));
  return S_OK;
}

Result Device::GetLight(uint32_t index, D3DLIGHT8* light) const {
  if (!light || index >= lights_.size() || !lights_[index].set) return D3DERR_INVALIDCALL;
  *light = lights_[index].light;
  return S_OK;
}

Result Device::LightEnable(uint32_t index, bool enable) {
  if (index >= kMaxLightIndex) return D3DERR_INVALIDCALL;
  if (lights_.size() <= index) lights_.resize(index + 1, LightSlot{D3DLIGHT8{}, false, false});
  // Taken after the resize, which may move the slots.
  LightSlot& s = lights_[index];
  if (!s.set) {
    // An unset light is made the default white directional light along +z.
    s.light = D3DLIGHT8{};
    s.light.Type = D3DLIGHT_DIRECTIONAL;
    s.light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
    s.light.Direction = D3DVECTOR{0, 0, 1};
    // Holds for a disabling call as well: after LightEnable(3, false) on an untouched slot,
    // GetLight(3) finds the default light.
    s.set = true;
  }
  if (s.enabled != enable) dirty_ |= DirtyLights;
  s.enabled = enable;
  if (tracing_) AddTraceLine("LightEnable " + std::to_string(index) + " " + (enable ? "1" : "0"));
  return S_OK;
}

Result Device::GetLightEnable(uint32_t index, bool* enabled) const {
  if (!enabled || index >= lights_.size() || !lights_[index].set) return D3DERR_INVALIDCALL;
  *enabled = lights_[index].enabled;
  return S_OK;
}

Result Device::SetMaterial(const D3DMATERIAL8* m) {
  if (!m) return D3DERR_INVALIDCALL;
  if (std::memcmp(&material_, m, sizeof *m) != 0) dirty_ |= DirtyMaterial;
  material_ = *m;
  if (tracing_) AddTraceLine("SetMaterial " + trace::Material(*m));
  return S_OK;
}

Result Device::GetMaterial(D3DMATERIAL8* m) const {
  if (!m) return D3DERR_INVALIDCALL;
  *m = material_;
  return S_OK;
}

Result Device::SetTexture(uint32_t stage, const TexturePtr& texture) {
  if (stage >= D3D_STAGE_COUNT) return D3DERR_INVALIDCALL;
  // Refuses textures of another device, and also detached ones, whose owner is null until
  // AdoptTexture has run.
  if (texture && texture->Owner() != this) return D3DERR_INVALIDCALL;
  if (textures_[stage] != texture) dirty_ |= DirtyTextures | DirtyStages;
  // The device shares ownership, so a bound texture outlives the caller's pointer. The one it
  // replaces may be destroyed right here.
  textures_[stage] = texture;
  if (tracing_)
    AddTraceLine("SetTexture " + std::to_string(stage) + " " +
                 (texture ? "tex#" + std::to_string(texture->Id()) : std::string("null")));
  return S_OK;
}

Result Device::GetTexture(uint32_t stage, TexturePtr* texture) const {
  if (stage >= D3D_STAGE_COUNT || !texture) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  return S_OK;
}

Result Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, VertexBufferPtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  // Emptied before the checks, so a refused call leaves null and not the caller's old buffer.
  out->reset();
  // The largest size accepted is 256 << 20 = 268435456 bytes.
  if (length == 0 || length > (256u << 20) || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  *out = std::make_shared<VertexBuffer>(this, nextVb_++, length, usage, fvf, pool);
  if (tracing_)
    AddTraceLine("CreateVertexBuffer vb#" + std::to_string((*out)->Id()) + " " + std::to_string(length) + " " +
                 trace::UsageName(usage) + " fvf=" + trace::Hex(fvf) + " " + trace::PoolName(pool));
  return S_OK;
}

Result Device::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, IndexBufferPtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  out->reset();
  if (length == 0 || length > (256u << 20) || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // The format also fixes the index size that the draws compute with, 2 or 4 bytes.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  *out = std::make_shared<IndexBuffer>(this, nextIb_++, length, usage, format, pool);
  if (tracing_)
    AddTraceLine("CreateIndexBuffer ib#" + std::to_string((*out)->Id()) + " " + std::to_string(length) + " " +
                 trace::UsageName(usage) + " " + trace::FormatName(format) + " " + trace::PoolName(pool));
  return S_OK;
}

Result MakeDetachedTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                           D3DPOOL pool, TexturePtr* out) {
  // Builds a texture with no device and id 0, which AdoptTexture supplies later. The size limit is
  // checked there too, because it comes from the caps of a device.
  if (!out) return D3DERR_INVALIDCALL;
  out->reset();
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (!IsTextureFormat(format) || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // Counts the levels down to 1x1: 256x64 has 9, from 256 through 128, 64 and so on to 1 on the
  // longer side. A request for 0 levels, or for more than exist, gets the full chain.
  uint32_t full = 1;
  for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
  if (levels == 0 || levels > full) levels = full;
  *out = std::make_shared<Texture>(nullptr, 0, width, height, levels, usage, format, pool);
  return S_OK;
}

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                             D3DPOOL pool, TexturePtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  out->reset();
  // Tested before the pixel memory is allocated; AdoptTexture repeats the test for textures that
  // were made detached.
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  TexturePtr tex;
  Result r = MakeDetachedTexture(width, height, levels, usage, format, pool, &tex);
  if (Failed(r)) return r;
  r = AdoptTexture(tex);
  if (Failed(r)) return r;
  *out = std::move(tex);
  return S_OK;
}

Result Device::AdoptTexture(const TexturePtr& texture) {
  // A texture that already has a device is refused, since a second registration would leave its
  // pointer in two lists while its destructor removes it from one.
  if (!texture || texture->owner_) return D3DERR_INVALIDCALL;
  if (texture->Width() > caps_.MaxTextureWidth || texture->Height() > caps_.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  texture->owner_ = this;
  texture->id_ = nextTex_++;
  // The list does not keep the texture alive. Its destructor takes it out again through owner_,
  // which is why owner_ is set together with the registration.
  Register(texture.get());
  if (tracing_)
    AddTraceLine("CreateTexture tex#" + std::to_string(texture->Id()) + " " + std::to_string(texture->Width()) + "x" +
                 std::to_string(texture->Height()) + " levels=" + std::to_string(texture->GetLevelCount()) + " " +
                 trace::FormatName(texture->Format()) + " " + trace::PoolName(texture->Pool()));
  return S_OK;
}

Result Device::SetStreamSource(uint32_t stream, const VertexBufferPtr& buffer, uint32_t stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (buffer && buffer->Owner() != this) return D3DERR_INVALIDCALL;
  stream_ = buffer;
  // Stored unchecked: the draws compare it with the vertex format, so this call and
  // SetVertexShader may come in either order.
  streamStride_ = stride;
  if (tracing_)
    AddTraceLine("SetStreamSource 0 " + (buffer ? "vb#" + std::to_string(buffer->Id()) : std::string("null")) + " " +
                 std::to_string(stride));
  return S_OK;
}

Result Device::SetIndices(const IndexBufferPtr& buffer, uint32_t baseVertexIndex) {
  if (buffer && buffer->Owner() != this) return D3DERR_INVALIDCALL;
  indices_ = buffer;
  baseVertexIndex_ = baseVertexIndex;
  if (tracing_)
    AddTraceLine("SetIndices " + (buffer ? "ib#" + std::to_string(buffer->Id()) : std::string("null")) + " " +
                 std::to_string(baseVertexIndex));
  return S_OK;
}

Result Device::SetVertexShader(uint32_t fvf) {
  // Takes a vertex format code as the shader. With 0 the draws are refused.
  fvf_ = fvf;
  if (tracing_) AddTraceLine("SetVertexShader " + trace::Hex(fvf));
  return S_OK;
}

Result Device::ValidateIndexed(const uint8_t* idx, uint32_t indexSize, uint32_t count, int64_t base,
                               uint32_t vertexLimit) const {
  // Looks at each index of the draw, so the cost grows with the index count. The values are copied
  // with memcpy because the index pointer need not be aligned.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v;
    if (indexSize == 2) {
      uint16_t s;
      std::memcpy(&s, idx + 2 * i, 2);
      v = s;
    } else {
      std::memcpy(&v, idx + 4 * i, 4);
    }
    // Added in 64 bits, so a large index cannot wrap back into range. Base 100 and index 20 give
    // 120, which passes with a limit of 121 and fails with 120.
    int64_t at = base + v;
    if (at < 0 || at >= vertexLimit) return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

Result Device::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primCount) {
  // Traced before the checks, so a refused draw shows up as well.
  if (tracing_)
    AddTraceLine("DrawPrimitive " + trace::PrimitiveName(type) + " " + std::to_string(startVertex) + " " +
                 std::to_string(primCount));
  uint32_t n = VertexCountOf(type, primCount);
  if (!stream_ || n == 0 || streamStride_ == 0 || fvf_ == 0 || FvfStride(fvf_) > streamStride_)
    return D3DERR_INVALIDCALL;
  // Counts whole vertices: 100 bytes at a stride of 32 hold 3, and the 4 bytes left over are not
  // usable.
  uint32_t available = stream_->Size() / streamStride_;
  if (static_cast<uint64_t>(startVertex) + n > available) return D3DERR_INVALIDCALL;
  // The pointer and the byte offset name the same first vertex, once in memory and once within the
  // buffer. The range check keeps startVertex * streamStride_ below the buffer size, so it fits 32
  // bits. The nulls and zeros at the end mean no indices.
  DrawCall c{type, primCount, stream_->Data() + static_cast<size_t>(startVertex) * streamStride_, n, streamStride_,
             stream_.get(), startVertex * streamStride_, nullptr, 0, 0, 0, nullptr, 0};
  return DoDraw(c);
}

Result Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primCount) {
  if (tracing_)
    AddTraceLine("DrawIndexedPrimitive " + trace::PrimitiveName(type) + " " + std::to_string(minIndex) + " " +
                 std::to_string(numVertices) + " " + std::to_string(startIndex) + " " + std::to_string(primCount));
  // minIndex and numVertices appear only in the trace line; the vertex range is checked from the
  // indices themselves.
  uint32_t n = VertexCountOf(type, primCount);
  if (!stream_ || !indices_ || n == 0 || streamStride_ == 0 || fvf_ == 0 || FvfStride(fvf_) > streamStride_)
    return D3DERR_INVALIDCALL;
  uint32_t is = indices_->IndexSize();
  // Computed in 64 bits: 6 indices of 2 bytes starting at index 6 need (6 + 6) * 2 = 24 bytes.
  if ((static_cast<uint64_t>(startIndex) + n) * is > indices_->Size()) return D3DERR_INVALIDCALL;
  uint32_t available = stream_->Size() / streamStride_;
  const uint8_t* idx = indices_->Data() + static_cast<size_t>(startIndex) * is;
  if (ValidateIndexed(idx, is, n, baseVertexIndex_, available) != S_OK) return D3DERR_INVALIDCALL;
  // Passes the vertex buffer from its first byte with the base vertex beside it, whereas
  // DrawPrimitive moves the pointer to the first vertex used.
  DrawCall c{type,  primCount, stream_->Data(),   available, streamStride_,  stream_.get(), 0,
             idx,   is,        n,                 static_cast<int32_t>(baseVertexIndex_), indices_.get(),
             startIndex * is};
  return DoDraw(c);
}

Result Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices, uint32_t stride) {
  if (tracing_)
    AddTraceLine("DrawPrimitiveUP " + trace::PrimitiveName(type) + " " + std::to_string(primCount) + " stride=" +
                 std::to_string(stride));
  uint32_t n = VertexCountOf(type, primCount);
  if (!vertices || n == 0 || stride == 0 || fvf_ == 0 || FvfStride(fvf_) > stride) return D3DERR_INVALIDCALL;
  // Like Direct3D, a user-pointer draw leaves no stream source or indices behind.
  stream_.reset();
  // The stream is dropped after the checks, so a refused call keeps it. Afterwards DrawPrimitive
  // is refused until SetStreamSource is called again.
  streamStride_ = 0;
  DrawCall c{type, primCount, static_cast<const uint8_t*>(vertices), n, stride, nullptr, 0, nullptr, 0, 0, 0,
             nullptr, 0};
  return DoDraw(c);
}

Result Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primCount, const void* indices, D3DFORMAT indexFormat,
                                      const void* vertices, uint32_t stride) {
  if (tracing_)
    AddTraceLine("DrawIndexedPrimitiveUP " + trace::PrimitiveName(type) + " " + std::to_string(minIndex) + " " +
                 std::to_string(numVertices) + " " + std::to_string(primCount) + " stride=" + std::to_string(stride));
  uint32_t n = VertexCountOf(type, primCount);
  if (!vertices || !indices || n == 0 || stride == 0 || fvf_ == 0 || FvfStride(fvf_) > stride)
    return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  uint32_t is = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // Indices count from the start of vertices, not from minIndex: with minIndex 10 and 20 vertices,
  // index 29 passes and 30 is refused.
  uint32_t limit = minIndex + numVertices;
  const auto* idx = static_cast<const uint8_t*>(indices);
  if (ValidateIndexed(idx, is, n, 0, limit) != S_OK) return D3DERR_INVALIDCALL;
  stream_.reset();
  streamStride_ = 0;
  indices_.reset();
  DrawCall c{type, primCount, static_cast<const uint8_t*>(vertices), limit, stride, nullptr, 0, idx, is, n, 0,
             nullptr, 0};
  return DoDraw(c);
}

void Device::SimulateDeviceLoss(int lostAnswers) {
  // At least one lost answer is given, because TestCooperativeLevel enters the not-reset state
  // when the countdown reaches 0; that is also why notReset_ starts out false here.
  lostAnswers_ = std::max(1, lostAnswers);
  notReset_ = false;
}

void Device::FailResets(int count) { failResets_ = std::max(0, count); }

Result Device::GetStreamSource(uint32_t stream, VertexBufferPtr* buffer, uint32_t* stride) const {
  if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = stream_;
  *stride = streamStride_;
  return S_OK;
}

Result Device::GetIndices(IndexBufferPtr* buffer, uint32_t* baseVertexIndex) const {
  if (!buffer || !baseVertexIndex) return D3DERR_INVALIDCALL;
  *buffer = indices_;
  *baseVertexIndex = baseVertexIndex_;
  return S_OK;
}

// ---------------------------------------------------------------- the Direct3D object
namespace {

// Process-wide settings that replace the normal behaviour while set. The optional script tells "no
// script" apart from a script with no adapters in it.
struct D3DOverrides {
  std::optional<std::vector<AdapterDescription>> script;
  bool createFails = false;
  std::optional<DeviceBackend> backend;
};

D3DOverrides& Overrides() {
  static D3DOverrides o;
  return o;
}

}  // namespace

// A width or height of 0 is allowed here: NormalizeParams takes it from the window's client area.
D3DPRESENT_PARAMETERS WindowedPresentParams(uint32_t width, uint32_t height, D3DFORMAT format) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = format;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = 1;
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

// Fixed capabilities that do not depend on the machine; SystemAdapter replaces the texture limits
// when OpenGL reports its own.
D3DCAPS8 StandardCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA;
  c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 8;
  c.MaxActiveLights = 8;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.MaxPointSize = 1.0f;
  c.MaxAnisotropy = 1;
  return c;
}

AdapterDescription SystemAdapter() {
  AdapterDescription a;
  a.Description = "OpenGL display adapter";
  DesktopInfo d = GetDesktopInfo();
  D3DFORMAT desktopFormat = d.BitsPerPixel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  a.Desktop = D3DDISPLAYMODE{static_cast<uint32_t>(d.Width), static_cast<uint32_t>(d.Height),
                             static_cast<uint32_t>(d.RefreshRate), desktopFormat};
  struct Size {
    uint32_t w, h;
  };
  std::vector<D3DDISPLAYMODE> modes;
  const Size standard[] = {{640, 480},   {800, 600},   {1024, 768}, {1152, 864},
                           {1280, 960},  {1280, 1024}, {1600, 1200}};
  // These sizes are listed at 60 Hz in both formats whether or not the display reports them, so
  // there is a mode list even when SDL video cannot start.
  for (const Size& s : standard)
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) modes.push_back(D3DDISPLAYMODE{s.w, s.h, 60, f});
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    modes.push_back(D3DDISPLAYMODE{a.Desktop.Width, a.Desktop.Height, 60, f});
  if (EnsureVideo()) {
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0 || m.format == SDL_PIXELFORMAT_UNKNOWN) continue;
      int bpp = static_cast<int>(SDL_BITSPERPIXEL(m.format));
      // Modes of 15 and 16 bits both become R5G6B5, deeper ones X8R8G8B8, so different SDL formats
      // can turn into equal entries.
      D3DFORMAT f = bpp <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
      modes.push_back(D3DDISPLAYMODE{static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                                     static_cast<uint32_t>(m.refresh_rate), f});
    }
  }
  std::stable_sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
    if (x.Format != y.Format) return x.Format > y.Format;  // R5G6B5 (23) before X8R8G8B8 (22)
    if (x.Width != y.Width) return x.Width < y.Width;
    if (x.Height != y.Height) return x.Height < y.Height;
    return x.RefreshRate < y.RefreshRate;
  });
  // unique removes only neighbours, which is enough because the sort orders by the same four
  // fields.
  modes.erase(std::unique(modes.begin(), modes.end(),
                          [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
                            return x.Width == y.Width && x.Height == y.Height && x.Format == y.Format &&
                                   x.RefreshRate == y.RefreshRate;
                          }),
              modes.end());
  a.Modes = modes;
  a.DeviceFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  a.DepthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
  a.Caps = StandardCaps();
  a.MultiSampleCounts = {2, 4};
  // The recording backend keeps the standard limits, so OpenGL is not queried for it.
  if (CurrentDeviceBackend() == DeviceBackend::OpenGL) {
    GlLimits lim = QueryGlLimits();
    if (lim.valid) {
      a.Caps.MaxTextureWidth = lim.maxTextureSize;
      a.Caps.MaxTextureHeight = lim.maxTextureSize;
      a.MultiSampleCounts = lim.sampleCounts;
    }
  }
  return a;
}

Direct3D::Direct3D(std::vector<AdapterDescription> adapters) : adapters_(std::move(adapters)) {}

uint32_t Direct3D::GetAdapterCount() const { return static_cast<uint32_t>(adapters_.size()); }

Result Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER8* id) const {
  if (adapter >= adapters_.size() || !id) return D3DERR_INVALIDCALL;
  *id = D3DADAPTER_IDENTIFIER8{};
  std::snprintf(id->Driver, sizeof id->Driver, "%s", "opengl");
  std::snprintf(id->Description, sizeof id->Description, "%s", adapters_[adapter].Description.c_str());
  return S_OK;
}

uint32_t Direct3D::GetAdapterModeCount(uint32_t adapter) const {
  // An unknown adapter has 0 modes, so a loop over them simply ends.
  return adapter < adapters_.size() ? static_cast<uint32_t>(adapters_[adapter].Modes.size()) : 0;
}

Result Direct3D::EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* out) const {
  if (adapter >= adapters_.size() || !out || mode >= adapters_[adapter].Modes.size()) return D3DERR_INVALIDCALL;
  *out = adapters_[adapter].Modes[mode];
  return S_OK;
}

Result Direct3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const {
  if (adapter >= adapters_.size() || !out) return D3DERR_INVALIDCALL;
  *out = adapters_[adapter].Desktop;
  return S_OK;
}

Result Direct3D::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                 D3DFORMAT backBufferFormat, bool windowed) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const AdapterDescription& a = adapters_[adapter];
  // A window shares the desktop, so its display format must be the one the desktop uses now.
  if (windowed && displayFormat != a.Desktop.Format) return D3DERR_NOTAVAILABLE;
  const auto& f = a.DeviceFormats;
  if (std::find(f.begin(), f.end(), displayFormat) == f.end()) return D3DERR_NOTAVAILABLE;
  // The display format has just been found in the list, so an equal back buffer format needs no
  // second search.
  if (backBufferFormat != displayFormat && std::find(f.begin(), f.end(), backBufferFormat) == f.end())
    return D3DERR_NOTAVAILABLE;
  return S_OK;
}

Result Direct3D::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                   D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const AdapterDescription& a = adapters_[adapter];
  if (std::find(a.DeviceFormats.begin(), a.DeviceFormats.end(), adapterFormat) == a.DeviceFormats.end())
    return D3DERR_NOTAVAILABLE;
  // Depth formats are looked up in the adapter's own list. Any other usage is judged by the fixed
  // set of texture formats, whatever the adapter or resource type.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    if (resourceType != D3DRTYPE_SURFACE && resourceType != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    const auto& d = a.DepthFormats;
    return std::find(d.begin(), d.end(), checkFormat) != d.end() ? S_OK : D3DERR_NOTAVAILABLE;
  }
  return IsTextureFormat(checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

Result Direct3D::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                        D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  const AdapterDescription& a = adapters_[adapter];
  const auto& f = a.DeviceFormats;
  if (std::find(f.begin(), f.end(), adapterFormat) == f.end() ||
      std::find(f.begin(), f.end(), renderTargetFormat) == f.end())
    return D3DERR_NOTAVAILABLE;
  // No pairs are compared: a listed depth format is accepted with any listed render target format.
  const auto& d = a.DepthFormats;
  return std::find(d.begin(), d.end(), depthStencilFormat) != d.end() ? S_OK : D3DERR_NOTAVAILABLE;
}

Result Direct3D::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, bool,
                                            D3DMULTISAMPLE_TYPE multiSample) const {
  if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // No multisampling is accepted before the format is looked at, so it passes for an unknown
  // format too.
  if (multiSample == D3DMULTISAMPLE_NONE) return S_OK;
  const AdapterDescription& a = adapters_[adapter];
  bool known = IsBackBufferFormat(surfaceFormat) || IsDepthFormat(surfaceFormat);
  if (!known) return D3DERR_NOTAVAILABLE;
  const auto& m = a.MultiSampleCounts;
  // The enumeration value is the sample count itself, so it can be searched for directly: type 4
  // is 4 samples.
  return std::find(m.begin(), m.end(), static_cast<uint32_t>(multiSample)) != m.end() ? S_OK : D3DERR_NOTAVAILABLE;
}

Result Direct3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) const {
  if (adapter >= adapters_.size() || !caps) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  *caps = adapters_[adapter].Caps;
  // Written at query time, since the stored caps do not depend on the adapter's place in the list.
  caps->AdapterOrdinal = adapter;
  caps->DeviceType = type;
  return S_OK;
}

Result Direct3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t,
                              D3DPRESENT_PARAMETERS* params, DevicePtr* out) {
  if (!out || !params || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  out->reset();
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // The window named in the parameters wins over the focus window.
  HWND window = params->hDeviceWindow ? static_cast<HWND>(params->hDeviceWindow) : focusWindow;
  D3DPRESENT_PARAMETERS p = *params;
  p.hDeviceWindow = window;
  // Runs before the multisample check, which needs the back buffer format filled in, and on a
  // copy, so a refusal leaves the caller's parameters alone.
  if (Result v = Device::NormalizeParams(window, p); v != S_OK) return v;
  D3DCAPS8 caps{};
  // Cannot fail here: the adapter number and the device type have been checked above.
  GetDeviceCaps(adapter, type, &caps);
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE &&
      CheckDeviceMultiSampleType(adapter, type, p.BackBufferFormat, p.Windowed != 0, p.MultiSampleType) != S_OK)
    return D3DERR_INVALIDCALL;
  DevicePtr dev;
  Result r;
  if (CurrentDeviceBackend() == DeviceBackend::Recording)
    r = CreateRecordingDevice(window, caps, p, &dev);
  else
    r = CreateGlDevice(window, caps, p, &dev);
  if (r != S_OK) return r;
  // The window is changed only once the device exists, so a failed creation leaves its mode as it
  // was.
  dev->ApplyPresentationToWindow();
  *params = dev->PresentParameters();
  LastDevice() = dev;
  *out = dev;
  return S_OK;
}

Direct3DPtr Direct3DCreate8(uint32_t sdkVersion) {
  // A wrong version number and the test switch look the same to the caller: a null pointer.
  if (sdkVersion != D3D_SDK_VERSION || Overrides().createFails) return nullptr;
  if (Overrides().script) return std::make_shared<Direct3D>(*Overrides().script);
  // The system is asked again at each call, so a new object sees the current desktop mode.
  return std::make_shared<Direct3D>(std::vector<AdapterDescription>{SystemAdapter()});
}

void SetDirect3DScriptForTests(std::optional<std::vector<AdapterDescription>> adapters) {
  Overrides().script = std::move(adapters);
}

void SetDirect3DCreateFailsForTests(bool fails) { Overrides().createFails = fails; }

void SetDeviceBackend(DeviceBackend backend) { Overrides().backend = backend; }

DeviceBackend CurrentDeviceBackend() {
  // A backend set in code wins over the environment. KK_DEVICE is read at each call, and a value
  // other than the two names below selects OpenGL.
  if (Overrides().backend) return *Overrides().backend;
  const char* env = std::getenv("KK_DEVICE");
  if (env && (std::string(env) == "record" || std::string(env) == "recording")) return DeviceBackend::Recording;
  return DeviceBackend::OpenGL;
}

DevicePtr LastCreatedDevice() { return LastDevice().lock(); }

}  // namespace plat
