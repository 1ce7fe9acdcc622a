// The device: its shadow of every state, transforms, lights, streams and the draws handed
// to the backend.
#include "platform/d3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/d3d_formats.h"
#include "platform/d3d_trace.h"

namespace plat {

namespace {

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace

// ---------------------------------------------------------------- device
Device::Device(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, bool tracing)
    : window_(window), caps_(caps), params_(params), tracing_(tracing) {
  ResetStatesToDefaults();
}

Device::~Device() { DetachAllResources(); }

void Device::DetachAllResources() {
  for (Resource* r : resources_) {
    // A texture outlives its device in memory: a dropped copy comes back while it still can.
    if (r->IsTexture()) static_cast<Texture*>(r)->Restore();
    DoReleaseResource(*r);
    r->owner_ = nullptr;
    r->BackendName = 0;
    r->Dirty = true;
  }
  resources_.clear();
}

void Device::Register(Resource* r) { resources_.push_back(r); }

void Device::Unregister(Resource* r) {
  auto it = std::find(resources_.begin(), resources_.end(), r);
  if (it == resources_.end()) return;
  DoReleaseResource(*r);
  resources_.erase(it);
}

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
  static std::FILE* f = [] {
    const char* path = std::getenv("KK_TRACE_FILE");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return f;
}

}  // namespace

void Device::AddTraceLine(std::string line) {
  if (!tracing_) return;
  if (std::FILE* f = TraceFile()) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
  trace_.push_back(std::move(line));
}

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
    t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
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
  dirty_ |= DirtyAll;
}

Result Device::NormalizeParams(HWND window, D3DPRESENT_PARAMETERS& p) {
  if (p.Windowed && window) {
    RECT rc{};
    if ((p.BackBufferWidth == 0 || p.BackBufferHeight == 0) && GetClientRect(window, &rc)) {
      if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<uint32_t>(rc.right);
      if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<uint32_t>(rc.bottom);
    }
  }
  if (p.BackBufferFormat == D3DFMT_UNKNOWN && p.Windowed) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > 16384 ||
      p.BackBufferHeight > 16384)
    return D3DERR_INVALIDCALL;
  if (!IsBackBufferFormat(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  if (p.MultiSampleType == 1 || p.MultiSampleType > 16) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  return S_OK;
}

void Device::ApplyPresentationToWindow() {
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
  if (lostAnswers_ > 0) {
    --lostAnswers_;
    if (lostAnswers_ == 0) notReset_ = true;
    r = D3DERR_DEVICELOST;
  } else if (notReset_) {
    r = D3DERR_DEVICENOTRESET;
  }
  if (r != S_OK) AddTraceLine("TestCooperativeLevel " + trace::ResultName(r));
  return r;
}

Result Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS p = *params;
  Result r = NormalizeParams(window_, p);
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
    notReset_ = true;
    return r;
  }
  *params = params_;
  notReset_ = false;
  lostAnswers_ = 0;
  ++resets_;
  ResetStatesToDefaults();
  ApplyPresentationToWindow();
  return S_OK;
}

Result Device::Present(const RECT*, const RECT*, HWND, const void*) {
  AddTraceLine("Present");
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
  dirty_ |= DirtyViewport;
  if (tracing_)
    AddTraceLine("SetViewport " + std::to_string(v->X) + " " + std::to_string(v->Y) + " " + std::to_string(v->Width) +
                 "x" + std::to_string(v->Height) + " " + trace::Num(v->MinZ) + " " + trace::Num(v->MaxZ));
  return S_OK;
}

Result Device::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) {
  if (count && !rects) return D3DERR_INVALIDCALL;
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

constexpr uint32_t kMaxLightIndex = 1024;

Result Device::SetLight(uint32_t index, const D3DLIGHT8* light) {
  if (!light || index >= kMaxLightIndex) return D3DERR_INVALIDCALL;
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  if (lights_.size() <= index) lights_.resize(index + 1, LightSlot{D3DLIGHT8{}, false, false});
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
  LightSlot& s = lights_[index];
  if (!s.set) {
    // An unset light is made the default white directional light along +z.
    s.light = D3DLIGHT8{};
    s.light.Type = D3DLIGHT_DIRECTIONAL;
    s.light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
    s.light.Direction = D3DVECTOR{0, 0, 1};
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
  if (texture && texture->Owner() != this) return D3DERR_INVALIDCALL;
  if (textures_[stage] != texture) dirty_ |= DirtyTextures | DirtyStages;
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
  out->reset();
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
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  *out = std::make_shared<IndexBuffer>(this, nextIb_++, length, usage, format, pool);
  if (tracing_)
    AddTraceLine("CreateIndexBuffer ib#" + std::to_string((*out)->Id()) + " " + std::to_string(length) + " " +
                 trace::UsageName(usage) + " " + trace::FormatName(format) + " " + trace::PoolName(pool));
  return S_OK;
}

Result MakeDetachedTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                           D3DPOOL pool, TexturePtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  out->reset();
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (!IsTextureFormat(format) || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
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
  if (!texture || texture->owner_) return D3DERR_INVALIDCALL;
  if (texture->Width() > caps_.MaxTextureWidth || texture->Height() > caps_.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  texture->owner_ = this;
  texture->id_ = nextTex_++;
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
  fvf_ = fvf;
  if (tracing_) AddTraceLine("SetVertexShader " + trace::Hex(fvf));
  return S_OK;
}

Result Device::ValidateIndexed(const uint8_t* idx, uint32_t indexSize, uint32_t count, int64_t base,
                               uint32_t vertexLimit) const {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v;
    if (indexSize == 2) {
      uint16_t s;
      std::memcpy(&s, idx + 2 * i, 2);
      v = s;
    } else {
      std::memcpy(&v, idx + 4 * i, 4);
    }
    int64_t at = base + v;
    if (at < 0 || at >= vertexLimit) return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

Result Device::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primCount) {
  if (tracing_)
    AddTraceLine("DrawPrimitive " + trace::PrimitiveName(type) + " " + std::to_string(startVertex) + " " +
                 std::to_string(primCount));
  uint32_t n = VertexCountOf(type, primCount);
  if (!stream_ || n == 0 || streamStride_ == 0 || fvf_ == 0 || FvfStride(fvf_) > streamStride_)
    return D3DERR_INVALIDCALL;
  uint32_t available = stream_->Size() / streamStride_;
  if (static_cast<uint64_t>(startVertex) + n > available) return D3DERR_INVALIDCALL;
  DrawCall c{type, primCount, stream_->Data() + static_cast<size_t>(startVertex) * streamStride_, n, streamStride_,
             stream_.get(), startVertex * streamStride_, nullptr, 0, 0, 0, nullptr, 0};
  return DoDraw(c);
}

Result Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primCount) {
  if (tracing_)
    AddTraceLine("DrawIndexedPrimitive " + trace::PrimitiveName(type) + " " + std::to_string(minIndex) + " " +
                 std::to_string(numVertices) + " " + std::to_string(startIndex) + " " + std::to_string(primCount));
  uint32_t n = VertexCountOf(type, primCount);
  if (!stream_ || !indices_ || n == 0 || streamStride_ == 0 || fvf_ == 0 || FvfStride(fvf_) > streamStride_)
    return D3DERR_INVALIDCALL;
  uint32_t is = indices_->IndexSize();
  if ((static_cast<uint64_t>(startIndex) + n) * is > indices_->Size()) return D3DERR_INVALIDCALL;
  uint32_t available = stream_->Size() / streamStride_;
  const uint8_t* idx = indices_->Data() + static_cast<size_t>(startIndex) * is;
  if (ValidateIndexed(idx, is, n, baseVertexIndex_, available) != S_OK) return D3DERR_INVALIDCALL;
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

}  // namespace plat
