#include "platform/device_gl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

class GlDevice;
GlDevice* g_liveGl = nullptr;

void SetContextAttributes(int samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

GlLimits ReadLimits() {
  GlLimits l;
  l.valid = true;
  GLint v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
  l.maxTextureSize = static_cast<uint32_t>(std::max(v, 64));
  v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
  l.maxTextureUnits = static_cast<uint32_t>(std::clamp(v, 1, 8));
  v = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &v);
  for (int n = 2; n <= std::min(v, 16); n *= 2) l.sampleCounts.push_back(static_cast<uint32_t>(n));
  return l;
}

GlLimits& CachedLimits() {
  static GlLimits l;
  return l;
}

class GlDevice : public Device {
 public:
  GlDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params)
      : Device(window, caps, params, false) {}

  ~GlDevice() override {
    if (ctx_) {
      MakeCurrent();
      DetachAllResources();
      DestroyTargets();
      SDL_GL_DeleteContext(ctx_);
    }
    if (g_liveGl == this) g_liveGl = nullptr;
  }

  Result Init() {
    sdl_ = SdlWindowOf(window_);
    if (!sdl_) return D3DERR_NOTAVAILABLE;
    SetContextAttributes(0);
    ctx_ = SDL_GL_CreateContext(sdl_);
    if (!ctx_) return D3DERR_NOTAVAILABLE;
    MakeCurrent();
    SDL_GL_SetSwapInterval(0);
    if (!CachedLimits().valid) CachedLimits() = ReadLimits();
    Result r = MakeTargets(params_);
    if (r != S_OK) return r;
    g_liveGl = this;
    return S_OK;
  }

  bool ReadPixels(std::vector<uint32_t>& out) {
    MakeCurrent();
    uint32_t w = params_.BackBufferWidth, h = params_.BackBufferHeight;
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : fbo_);
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    out.resize(rows.size());
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * w], &rows[static_cast<size_t>(h - 1 - y) * w], w * 4);
    return true;
  }

 protected:
  Result DoReset(const D3DPRESENT_PARAMETERS& params) override {
    MakeCurrent();
    DestroyTargets();
    return MakeTargets(params);
  }

  Result DoPresent() override {
    MakeCurrent();
    Resolve();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_, &dw, &dh);
    GLint w = static_cast<GLint>(params_.BackBufferWidth), h = static_cast<GLint>(params_.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(sdl_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return S_OK;
  }

  Result DoClear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                 uint32_t stencil) override {
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
      glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                   ((color >> 24) & 0xFF) / 255.0f);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
      glClearDepth(z);
      glDepthMask(GL_TRUE);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    (void)stencil;
    if (!mask) return S_OK;
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      int32_t vx1 = static_cast<int32_t>(viewport_.X), vy1 = static_cast<int32_t>(viewport_.Y);
      int32_t vx2 = vx1 + static_cast<int32_t>(viewport_.Width), vy2 = vy1 + static_cast<int32_t>(viewport_.Height);
      x1 = std::max(x1, vx1);
      y1 = std::max(y1, vy1);
      x2 = std::min(x2, vx2);
      y2 = std::min(y2, vy2);
      if (x1 >= x2 || y1 >= y2) return;
      glScissor(x1, static_cast<GLint>(params_.BackBufferHeight) - y2, x2 - x1, y2 - y1);
      glClear(mask);
    };
    if (count == 0) {
      clearRect(0, 0, static_cast<int32_t>(params_.BackBufferWidth), static_cast<int32_t>(params_.BackBufferHeight));
    } else {
      for (uint32_t i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    glDisable(GL_SCISSOR_TEST);
    appliedSerial_ = 0;  // masks changed behind the state cache
    return S_OK;
  }

  Result DoDraw(const DrawCall&) override { return S_OK; }

  void DoReleaseResource(Resource& r) override {
    if (!r.BackendName || !ctx_) return;
    MakeCurrent();
    GLuint name = r.BackendName;
    if (dynamic_cast<Texture*>(&r))
      glDeleteTextures(1, &name);
    else
      glDeleteBuffers(1, &name);
    r.BackendName = 0;
  }

 private:
  void MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != ctx_) SDL_GL_MakeCurrent(sdl_, ctx_);
  }

  Result MakeTargets(const D3DPRESENT_PARAMETERS& p) {
    GLsizei w = static_cast<GLsizei>(p.BackBufferWidth), h = static_cast<GLsizei>(p.BackBufferHeight);
    bool is16 = FormatBytes(p.BackBufferFormat) == 2;
    GLenum colorFormat = is16 ? GL_RGB565 : GL_RGB8;
    GLsizei samples = p.MultiSampleType >= 2 ? static_cast<GLsizei>(p.MultiSampleType) : 0;
    GLenum depthFormat = GL_DEPTH_COMPONENT16;
    if (p.AutoDepthStencilFormat == D3DFMT_D24X8 || p.AutoDepthStencilFormat == D3DFMT_D24S8 ||
        p.AutoDepthStencilFormat == D3DFMT_D24X4S4)
      depthFormat = GL_DEPTH_COMPONENT24;
    if (p.AutoDepthStencilFormat == D3DFMT_D32) depthFormat = GL_DEPTH_COMPONENT32;
    auto build = [&](GLenum cf) -> bool {
      glGenFramebuffers(1, &fbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
      glGenRenderbuffers(1, &color_);
      glBindRenderbuffer(GL_RENDERBUFFER, color_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, cf, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
      if (p.EnableAutoDepthStencil) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
      }
      bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      if (ok && samples) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, cf, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      }
      glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
      return ok;
    };
    if (!build(colorFormat)) {
      DestroyTargets();
      if (!is16 || !build(GL_RGB8)) {
        DestroyTargets();
        return D3DERR_NOTAVAILABLE;
      }
    }
    glViewport(0, 0, w, h);
    appliedSerial_ = 0;
    return S_OK;
  }

  void DestroyTargets() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    fbo_ = resolveFbo_ = color_ = depth_ = resolveColor_ = 0;
  }

  void Resolve() {
    if (!resolveFbo_) return;
    GLint w = static_cast<GLint>(params_.BackBufferWidth), h = static_cast<GLint>(params_.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }

  SDL_Window* sdl_ = nullptr;
  SDL_GLContext ctx_ = nullptr;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
  uint32_t appliedSerial_ = 0;
};

}  // namespace

GlLimits QueryGlLimits() {
  GlLimits& l = CachedLimits();
  if (l.valid) return l;
  static bool probed = false;
  if (probed || !EnsureVideo()) return l;
  probed = true;
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SetContextAttributes(0);
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return l;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (c) {
    l = ReadLimits();
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
  if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
  return l;
}

Result CreateGlDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, DevicePtr* out) {
  auto dev = std::make_shared<GlDevice>(window, caps, params);
  Result r = dev->Init();
  if (r != S_OK) return r;
  *out = dev;
  return S_OK;
}

bool ReadBackBuffer(Device& device, std::vector<uint32_t>& pixels) {
  auto* gl = dynamic_cast<GlDevice*>(&device);
  return gl && gl->ReadPixels(pixels);
}

}  // namespace plat
