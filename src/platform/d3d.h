// Stands in for Direct3D 8: the Direct3D object (Direct3DCreate8: adapters, display modes,
// capabilities, format and multisample checks, CreateDevice) and the device with the
// IDirect3DDevice8 calls the framework and the game make. Interfaces are held by
// std::shared_ptr ("smart references"): clearing the reference releases them.
//
// The device keeps a shadow of every state (render states, stage states, transforms,
// lights, material, textures, streams); Get* answer from it. Two backends do the work:
// OpenGL 2.1 (device_gl) and a recording device without GL (device_record) that writes
// every state change and draw as one text line. The backend is chosen by SetDeviceBackend
// or the environment variable KK_DEVICE=record (default OpenGL).
//
// What it does not do: vertex and pixel shaders, cube and volume textures, surfaces other
// than the back buffer description, stencil, fog, clip planes, gamma ramps. A device never
// loses itself; SimulateDeviceLoss makes it answer as a lost one (lost, then not-reset
// until Reset). Screen-space vertices (XYZRHW) are rasterised as Direct3D 8 does: pixel
// centres lie on integer coordinates.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d_types.h"
#include "platform/result_codes.h"
#include "platform/window.h"

namespace plat {

class Device;
class Direct3D;
class Texture;
class VertexBuffer;
class IndexBuffer;
using DevicePtr = std::shared_ptr<Device>;
using Direct3DPtr = std::shared_ptr<Direct3D>;
using TexturePtr = std::shared_ptr<Texture>;
using VertexBufferPtr = std::shared_ptr<VertexBuffer>;
using IndexBufferPtr = std::shared_ptr<IndexBuffer>;

// Bytes per pixel of a colour or index format (0 for formats the layer does not store).
uint32_t FormatBytes(D3DFORMAT format);
// Size in bytes of one vertex of a flexible vertex format.
uint32_t FvfStride(uint32_t fvf);
// Vertices used by primCount primitives of a type.
uint32_t VertexCountOf(D3DPRIMITIVETYPE type, uint32_t primCount);

// ---------------------------------------------------------------- resources
// A resource lives in memory; the backend mirrors it (GL buffer or texture objects), and a
// texture's memory copy may live in the backend alone (see Texture). When its device goes
// away first, it stays usable in memory but draws nothing.
class Resource {
 public:
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  uint32_t Id() const { return id_; }  // per device and kind, from 1 ("vb#1", "tex#1")
  uint32_t Usage() const { return usage_; }
  D3DPOOL Pool() const { return pool_; }
  Device* Owner() const { return owner_; }
  // Known from construction on, so a backend can tell the kinds apart while a resource is
  // being destroyed (when its own class is already gone).
  bool IsTexture() const { return isTexture_; }
  // Hands the resource to the backend now rather than at its first use.
  void PreLoad();

  // Backend data: object name and whether memory changed since the last upload.
  uint32_t BackendName = 0;
  bool Dirty = true;

 protected:
  Resource(Device* owner, uint32_t id, uint32_t usage, D3DPOOL pool, bool isTexture);

 private:
  friend class Device;
  Device* owner_;
  bool isTexture_;
  uint32_t id_;
  uint32_t usage_;
  D3DPOOL pool_;
};

// The memory and locking shared by vertex and index buffers.
class MemoryBuffer : public Resource {
 public:
  // size 0 locks from offset to the end. D3DERR_INVALIDCALL outside the buffer.
  Result Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
  Result Unlock();
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
  const uint8_t* Data() const { return data_.data(); }
  bool Locked() const { return locks_ > 0; }

 protected:
  MemoryBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, D3DPOOL pool, const char* traceTag);

 private:
  std::vector<uint8_t> data_;
  const char* traceTag_;  // "vb" or "ib" in trace lines
  int locks_ = 0;
};

class VertexBuffer : public MemoryBuffer {
 public:
  VertexBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool);
  Result GetDesc(D3DVERTEXBUFFER_DESC* desc) const;
  uint32_t Fvf() const { return fvf_; }

 private:
  uint32_t fvf_;
};

class IndexBuffer : public MemoryBuffer {
 public:
  IndexBuffer(Device* owner, uint32_t id, uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool);
  Result GetDesc(D3DINDEXBUFFER_DESC* desc) const;
  D3DFORMAT Format() const { return format_; }
  uint32_t IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

 private:
  D3DFORMAT format_;
};

// A 2-D texture with its mip levels in memory (rows top to bottom, pitch = width x bytes).
// A backend may drop the memory copy once the levels are uploaded (DropMemoryCopy); a lock
// or LevelData brings them back from the backend first, and a texture locked again after a
// drop keeps its copy from then on.
class Texture : public Resource {
 public:
  Texture(Device* owner, uint32_t id, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
          D3DFORMAT format, D3DPOOL pool);
  uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }
  Result GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
  // rect null locks the whole level.
  Result LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
  Result UnlockRect(uint32_t level);
  D3DFORMAT Format() const { return format_; }
  uint32_t Width(uint32_t level = 0) const { return levels_[level].width; }
  uint32_t Height(uint32_t level = 0) const { return levels_[level].height; }
  size_t LevelBytes(uint32_t level) const;
  const uint8_t* LevelData(uint32_t level) const;
  bool LevelDirty(uint32_t level) const { return levels_[level].dirty; }
  void ClearLevelDirty(uint32_t level) { levels_[level].dirty = false; }

  // Frees the memory copy of the levels when the backend holds all of them: no level locked
  // or changed since its upload, and the texture not locked again after an earlier drop.
  // True when the copy is gone.
  bool DropMemoryCopy();
  bool InMemory() const { return inMemory_; }

  // Sampler state last applied by the GL backend (filters and addressing at bind time).
  uint32_t AppliedMag = 0, AppliedMin = 0, AppliedMip = 0, AppliedAddrU = 0, AppliedAddrV = 0;

 private:
  friend class Device;
  struct Level {
    uint32_t width, height;
    std::vector<uint8_t> bits;
    bool dirty;
    int locks;
  };
  // Brings a dropped copy back from the backend (levels it cannot read stay zero).
  void Restore() const;
  mutable std::vector<Level> levels_;
  mutable bool inMemory_ = true;
  bool keepCopy_ = false;
  D3DFORMAT format_;
};

// ---------------------------------------------------------------- the device
// A texture as Device::CreateTexture makes it (the same checks but the device's size
// limits), of no device until one adopts it. It touches nothing shared, so any thread
// may make and fill one.
Result MakeDetachedTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                           D3DPOOL pool, TexturePtr* out);

class Device {
 public:
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Life cycle.
  Result TestCooperativeLevel();
  Result Reset(D3DPRESENT_PARAMETERS* params);
  Result Present(const RECT* source = nullptr, const RECT* dest = nullptr, HWND destWindow = nullptr,
                 const void* dirtyRegion = nullptr);
  Result GetBackBufferDesc(uint32_t index, D3DBACKBUFFER_TYPE type, D3DSURFACE_DESC* desc) const;
  Result GetDeviceCaps(D3DCAPS8* caps) const;
  Result GetViewport(D3DVIEWPORT8* viewport) const;
  Result SetViewport(const D3DVIEWPORT8* viewport);

  // Frame.
  Result Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil);
  Result BeginScene();
  Result EndScene();

  // States.
  Result SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
  Result GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) const;
  Result SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value);
  Result GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) const;
  Result SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  Result GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  Result SetLight(uint32_t index, const D3DLIGHT8* light);
  Result GetLight(uint32_t index, D3DLIGHT8* light) const;
  Result LightEnable(uint32_t index, bool enable);
  Result GetLightEnable(uint32_t index, bool* enabled) const;
  Result SetMaterial(const D3DMATERIAL8* material);
  Result GetMaterial(D3DMATERIAL8* material) const;
  Result SetTexture(uint32_t stage, const TexturePtr& texture);
  Result GetTexture(uint32_t stage, TexturePtr* texture) const;

  // Resources.
  Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, VertexBufferPtr* out);
  Result CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, IndexBufferPtr* out);
  // levels 0 makes the whole chain down to 1 x 1.
  Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                       D3DPOOL pool, TexturePtr* out);
  // Takes a texture of no device (MakeDetachedTexture) as if CreateTexture made it now:
  // the device's size limits, the next id and the trace line. D3DERR_INVALIDCALL for a
  // texture that has a device or is over the limits.
  Result AdoptTexture(const TexturePtr& texture);

  // Drawing.
  Result SetStreamSource(uint32_t stream, const VertexBufferPtr& buffer, uint32_t stride);
  Result SetIndices(const IndexBufferPtr& buffer, uint32_t baseVertexIndex);
  Result GetStreamSource(uint32_t stream, VertexBufferPtr* buffer, uint32_t* stride) const;
  Result GetIndices(IndexBufferPtr* buffer, uint32_t* baseVertexIndex) const;
  Result SetVertexShader(uint32_t fvf);
  uint32_t GetVertexShader() const { return fvf_; }
  Result DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primCount);
  Result DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primCount);
  Result DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices, uint32_t stride);
  Result DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices, uint32_t primCount,
                                const void* indices, D3DFORMAT indexFormat, const void* vertices, uint32_t stride);

  // Test hooks. SimulateDeviceLoss: the next lostAnswers tests answer D3DERR_DEVICELOST
  // (Present too), then D3DERR_DEVICENOTRESET until a Reset succeeds.
  // FailResets: the next count resets fail with D3DERR_INVALIDCALL (the device then stays
  // not-reset).
  void SimulateDeviceLoss(int lostAnswers = 1);
  void FailResets(int count);
  int LiveDefaultPoolResources() const;
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }
  HWND Window() const { return window_; }
  int ResetCount() const { return resets_; }
  bool InScene() const { return inScene_; }

  // Completes and checks present parameters: a windowed back buffer of size 0 takes the
  // client size, an unknown windowed format X8R8G8B8. D3DERR_INVALIDCALL when unusable.
  static Result NormalizeParams(HWND window, D3DPRESENT_PARAMETERS& params);

  // The trace: when tracing is on, every call of the list above adds one line (and, when
  // the environment names a file in KK_TRACE_FILE, appends it there too).
  bool Tracing() const { return tracing_; }
  const std::vector<std::string>& Trace() const { return trace_; }
  void ClearTrace() { trace_.clear(); }
  void AddTraceLine(std::string line);  // no effect while tracing is off

 protected:
  Device(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, bool tracing);

  // Backend work. Calls arrive validated; the shadow already holds the new state (except
  // in DoReset, where params_ still holds the parameters in use).
  virtual Result DoReset(const D3DPRESENT_PARAMETERS& params) = 0;
  virtual Result DoPresent() = 0;
  virtual Result DoClear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                         uint32_t stencil) = 0;
  // One draw with the current states: vertexCount vertices at vertices (stride bytes apart,
  // format fvf_); with indices (indexSize 2 or 4) indexCount of them, each plus baseVertex.
  struct DrawCall {
    D3DPRIMITIVETYPE type;
    uint32_t primCount;
    const uint8_t* vertices;  // first vertex the draw may reference
    uint32_t vertexCount;     // vertices available from there
    uint32_t stride;
    const VertexBuffer* buffer;  // null for user-pointer draws
    uint32_t bufferOffset;       // byte offset of vertices within buffer
    const uint8_t* indices;      // null for non-indexed draws
    uint32_t indexSize;
    uint32_t indexCount;
    int32_t baseVertex;  // added to every index (indices already checked to stay in range)
    const IndexBuffer* indexBuffer;
    uint32_t indexOffset;  // byte offset of the first index within indexBuffer
  };
  virtual Result DoDraw(const DrawCall& call) = 0;
  virtual void DoReleaseResource(Resource& resource) {}
  virtual void DoPreLoad(Resource& resource) {}
  // Reads one level of a texture whose memory copy was dropped into out (LevelBytes long).
  virtual bool DoReadTexture(const Texture& texture, uint32_t level, uint8_t* out) { return false; }

  void ResetStatesToDefaults();
  void DetachAllResources();  // backends call this in their destructor, before GL goes

  // Shadow state, readable by the backends.
  HWND window_;
  D3DCAPS8 caps_;
  D3DPRESENT_PARAMETERS params_;
  uint32_t renderStates_[D3D_RENDERSTATE_COUNT];
  uint32_t stageStates_[D3D_STAGE_COUNT][D3D_STAGESTATE_COUNT];
  D3DMATRIX world_, view_, projection_, textureMatrix_[D3D_STAGE_COUNT];
  struct LightSlot {
    D3DLIGHT8 light;
    bool set;
    bool enabled;
  };
  std::vector<LightSlot> lights_;
  D3DMATERIAL8 material_;
  TexturePtr textures_[D3D_STAGE_COUNT];
  VertexBufferPtr stream_;
  uint32_t streamStride_ = 0;
  IndexBufferPtr indices_;
  uint32_t baseVertexIndex_ = 0;
  uint32_t fvf_ = 0;
  D3DVIEWPORT8 viewport_;
  // What changed since the backend last applied it (bits of Dirty).
  enum Dirty : uint32_t {
    DirtyRender = 1u << 0,
    DirtyStages = 1u << 1,
    DirtyWorld = 1u << 2,
    DirtyView = 1u << 3,
    DirtyProjection = 1u << 4,
    DirtyTexMatrix = 1u << 5,
    DirtyLights = 1u << 6,
    DirtyMaterial = 1u << 7,
    DirtyTextures = 1u << 8,
    DirtyViewport = 1u << 9,
    DirtyAll = 0xFFFFFFFFu,
  };
  uint32_t dirty_ = DirtyAll;

 private:
  friend class Resource;
  friend class Texture;
  friend class Direct3D;
  void ApplyPresentationToWindow();
  Result ValidateIndexed(const uint8_t* indices, uint32_t indexSize, uint32_t count, int64_t base,
                         uint32_t vertexLimit) const;
  void Register(Resource* r);
  void Unregister(Resource* r);

  bool tracing_;
  std::vector<std::string> trace_;
  std::vector<Resource*> resources_;
  uint32_t nextVb_ = 1, nextIb_ = 1, nextTex_ = 1;
  int lostAnswers_ = 0;
  bool notReset_ = false;
  int failResets_ = 0;
  int resets_ = 0;
  bool inScene_ = false;
};

// ---------------------------------------------------------------- the Direct3D object
// One adapter as the Direct3D object reports it; tests script whole adapter lists.
struct AdapterDescription {
  std::string Description = "Adapter";
  D3DDISPLAYMODE Desktop{};
  std::vector<D3DDISPLAYMODE> Modes;                // in EnumAdapterModes order
  std::vector<D3DFORMAT> DeviceFormats;             // pass CheckDeviceType (display = back buffer)
  std::vector<D3DFORMAT> DepthFormats;              // pass the depth-stencil checks
  std::vector<uint32_t> MultiSampleCounts;          // pass CheckDeviceMultiSampleType
  D3DCAPS8 Caps{};
};

enum class DeviceBackend { OpenGL, Recording };

class Direct3D {
 public:
  explicit Direct3D(std::vector<AdapterDescription> adapters);

  uint32_t GetAdapterCount() const;
  Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER8* id) const;
  uint32_t GetAdapterModeCount(uint32_t adapter) const;
  Result EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* out) const;
  Result GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const;
  Result CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                         bool windowed) const;
  Result CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                           D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
  Result CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) const;
  Result CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, bool windowed,
                                    D3DMULTISAMPLE_TYPE multiSample) const;
  Result GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) const;
  Result CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                      D3DPRESENT_PARAMETERS* params, DevicePtr* out);

  const std::vector<AdapterDescription>& Adapters() const { return adapters_; }

 private:
  std::vector<AdapterDescription> adapters_;
};

// Direct3DCreate8: this system's one adapter (SDL display 0, one HAL device), or the scripted
// list when one is set. Null for another SDK version or when failure is scripted.
Direct3DPtr Direct3DCreate8(uint32_t sdkVersion);
// The adapter of this system: a fixed list of standard sizes (640 x 480 to 1600 x 1200, those
// no larger than the desktop, and the desktop's own), each in R5G6B5 and X8R8G8B8, plus the
// modes SDL reports.
AdapterDescription SystemAdapter();
// The standard capabilities (hardware transform and lighting, rendering in a window).
D3DCAPS8 StandardCaps();
// Presentation parameters of a windowed device: one back buffer of the given size and format,
// discard swap, D16 depth (used by tests, tools and benchmarks that make a device directly).
D3DPRESENT_PARAMETERS WindowedPresentParams(uint32_t width, uint32_t height,
                                            D3DFORMAT format = D3DFMT_X8R8G8B8);

void SetDirect3DScriptForTests(std::optional<std::vector<AdapterDescription>> adapters);
void SetDirect3DCreateFailsForTests(bool fails);

void SetDeviceBackend(DeviceBackend backend);
DeviceBackend CurrentDeviceBackend();

// The device created last and still alive (tests reach the trace and hooks through it).
DevicePtr LastCreatedDevice();

}  // namespace plat
