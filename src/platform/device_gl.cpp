/*
 * Draws for a Direct3D 8 style device with fixed-function OpenGL in an SDL window. The device
 * renders into its own framebuffer of the back buffer's size; a present resolves it if it is
 * multisampled, blits it to the window and swaps. Draws turn the recorded state into GL calls just
 * before issuing vertices, guided by dirty bits and by a record of what GL already holds. Because
 * of that record, code that touches GL state must put it back or mark it stale. Textures and
 * buffers get their GL objects on first use, and released textures are kept briefly for reuse.
 * Init must succeed before any other use of a device.
 */
#include "platform/device_gl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"

namespace plat {
namespace {

class GlDevice;
GlDevice* g_liveGl = nullptr;


// Needs a current GL context. The variable is set to 0 before each query, so a name the driver
// rejects leaves 0 and the lower bound applies: 64 texels, 1 unit, no sample counts. A driver
// reporting 8 samples gives the list 2, 4, 8; one reporting 6 gives 2, 4.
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

// The single copy shared by Init and QueryGlLimits. It is returned by reference so that whichever
// has a context first fills it for both; the valid flag tells whether that has happened.
GlLimits& CachedLimits() {
  static GlLimits l;
  return l;
}

// Owns the GL context, the offscreen framebuffers and the record of applied state. Every public or
// overridden entry point that issues GL calls makes the context current first; the private helpers
// rely on that.
class GlDevice : public Device {
 public:
  GlDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params)
      : Device(window, caps, params, false) {}

  // The order matters: GL names can be deleted only while the context lives and is current.
  // Resources are detached here, not left to the base destructor, because by then the override of
  // DoReleaseResource is out of reach. Released textures land in the spare list, so that list is
  // emptied after them, and the context goes last.
  ~GlDevice() override {
    if (ctx_) {
      MakeCurrent();
      DetachAllResources();
      DeleteSpareTextures(0);
      DestroyTargets();
      SDL_GL_DeleteContext(ctx_);
    }
    if (g_liveGl == this) g_liveGl = nullptr;
  }

  // Can fail at any step and leaves the clean-up to the destructor, which copes with a missing
  // context and with target names that are still 0. The caller must drop the device if the result
  // is not S_OK.
  Result Init() {
    sdl_ = SdlWindowOf(window_);
    if (!sdl_) return D3DERR_NOTAVAILABLE;
    ctx_ = SDL_GL_CreateContext(sdl_);  // attributes: see EnsureVideo
    if (!ctx_) return D3DERR_NOTAVAILABLE;
    MakeCurrent();
    // Presents wait for the display's refresh, as a device with the default presentation
    // interval does; the fixed-step clock runs flat out.
    SDL_GL_SetSwapInterval(ClockIsFixed() ? 0 : 1);
    refreshHz_ = RefreshRate();
    // Read from the driver only if no earlier device or probe has done so; the context made
    // current above is what makes the read possible.
    if (!CachedLimits().valid) CachedLimits() = ReadLimits();
    // Stage arrays have D3D_STAGE_COUNT entries and are indexed by unit, so the count is held to
    // that as well as to what the driver offers.
    units_ = std::min<uint32_t>(CachedLimits().maxTextureUnits, D3D_STAGE_COUNT);
    // Starts at 8, the number every fixed-function GL must offer, so a query that writes nothing
    // still leaves a usable value.
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    maxLights_ = static_cast<uint32_t>(std::clamp(lights, 1, 8));
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    Result r = MakeTargets(params_);
    if (r != S_OK) return r;
    g_liveGl = this;
    return S_OK;
  }

  // Fills out with the back buffer, top row first, one 32-bit value per pixel with blue in the low
  // byte and alpha in the high one. The colour buffers have no alpha channel, so GL supplies full
  // alpha, 0xFF.
  bool ReadPixels(std::vector<uint32_t>& out) {
    MakeCurrent();
    uint32_t w = params_.BackBufferWidth, h = params_.BackBufferHeight;
    Resolve();
    // glReadPixels cannot read a multisampled framebuffer, so the resolved copy is read when there
    // is one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : fbo_);
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    // Draws do not bind a framebuffer themselves: they count on fbo_ being bound, so each method
    // that binds another must return to it.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    out.resize(rows.size());
    // GL delivers the bottom row first. With h = 480, output row 0 is copied from row 479 and
    // output row 479 from row 0.
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * w], &rows[static_cast<size_t>(h - 1 - y) * w], w * 4);
    return true;
  }

 protected:
  // The old targets are destroyed before the new ones are made. params_ is not changed here, so
  // when the new parameters fail it still describes the old back buffer, which is made again from
  // it with undefined contents; the failure is still returned to the caller.
  Result DoReset(const D3DPRESENT_PARAMETERS& params) override {
    MakeCurrent();
    DestroyTargets();
    Result r = MakeTargets(params);
    if (r != S_OK && MakeTargets(params_) != S_OK) DestroyTargets();  // keep the old back buffer
    // Read again because the window may now be in another display mode; the pacer then starts
    // afresh with the new rate.
    refreshHz_ = RefreshRate();
    pacer_.Reset();
    return r;
  }

  // Resolve must come before the blit, which reads the resolved copy, and the blit before the
  // swap. The window's framebuffer is left bound for drawing by the blit, hence the rebinding at
  // the end.
  Result DoPresent() override {
    MakeCurrent();
    Resolve();
    BlitToWindow();
    SDL_GL_SwapWindow(sdl_);
    // Counted before the spares are trimmed, so that ages include this present. A texture released
    // at count 10 has age 1 at the next present and 2 at the one after, and is deleted at the
    // third, unless it was taken over in between.
    ++presents_;
    DeleteSpareTextures(2);
    pacer_.FramePresented(refreshHz_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return S_OK;
  }

  // Clears colour, depth or both within the viewport. glClear ignores the GL viewport but obeys
  // the scissor box and the write masks, so the area is set by scissoring and the masks are opened
  // first. With count 0 the rects pointer is not read and the area is the whole back buffer, still
  // cut to the viewport.
  Result DoClear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                 uint32_t stencil) override {
    MakeCurrent();
    WarmPresent();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
      // The colour is packed as alpha, red, green, blue from the high byte down, while GL takes
      // red, green, blue, alpha.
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
    // Returns before any scissor change; with neither flag given, no write mask has been touched
    // either, so there is nothing to restore.
    if (!mask) return S_OK;
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      int32_t vx1 = static_cast<int32_t>(viewport_.X), vy1 = static_cast<int32_t>(viewport_.Y);
      int32_t vx2 = vx1 + static_cast<int32_t>(viewport_.Width), vy2 = vy1 + static_cast<int32_t>(viewport_.Height);
      x1 = std::max(x1, vx1);
      y1 = std::max(y1, vy1);
      x2 = std::min(x2, vx2);
      y2 = std::min(y2, vy2);
      // An empty intersection has to be skipped: a negative width or height would make glScissor
      // fail and leave the previous box in force for the clear.
      if (x1 >= x2 || y1 >= y2) return;
      // Rectangles count y from the top, GL from the bottom. In a back buffer 480 high, y 10 to 30
      // becomes a box starting at 480 - 30 = 450 with height 20.
      glScissor(x1, static_cast<GLint>(params_.BackBufferHeight) - y2, x2 - x1, y2 - y1);
      glClear(mask);
    };
    if (count == 0) {
      clearRect(0, 0, static_cast<int32_t>(params_.BackBufferWidth), static_cast<int32_t>(params_.BackBufferHeight));
    } else {
      for (uint32_t i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    // Left on, the last box would clip the following draws too.
    glDisable(GL_SCISSOR_TEST);
    // Put back the write masks of the render states (Clear ignores them).
    uint32_t cw = renderStates_[D3DRS_COLORWRITEENABLE];
    // The mask bits are 1 for red, 2 for green, 4 for blue and 8 for alpha, the order of
    // glColorMask's arguments. Restoring here is needed because the clear does not set
    // DirtyRender, so the next draw may not apply the masks itself.
    glColorMask((cw & 1) ? GL_TRUE : GL_FALSE, (cw & 2) ? GL_TRUE : GL_FALSE, (cw & 4) ? GL_TRUE : GL_FALSE,
                (cw & 8) ? GL_TRUE : GL_FALSE);
    glDepthMask(renderStates_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    return S_OK;
  }

  Result DoDraw(const DrawCall& call) override;

  // Buffers are deleted at once, textures pass to the spare list. Without a GL name or a context
  // there is nothing to release.
  void DoReleaseResource(Resource& r) override {
    if (!r.BackendName || !ctx_) return;
    MakeCurrent();
    GLuint name = r.BackendName;
    if (r.IsTexture())
      KeepSpareTexture(name);
    else
      glDeleteBuffers(1, &name);
    // Zero means no GL object: the next use of the resource will make one and upload to it.
    r.BackendName = 0;
  }

  bool DoReadTexture(const Texture& tex, uint32_t level, uint8_t* out) override;
  void DoPreLoad(Resource& r) override;


 private:
  // The refresh rate of the window's display mode, else of the desktop; 0 when unknown.
  uint32_t RefreshRate() const {
    SDL_DisplayMode mode{};
    // SDL gives a refresh rate of 0 for a mode that does not state one, so success of the call is
    // not enough.
    if (SDL_GetWindowDisplayMode(sdl_, &mode) == 0 && mode.refresh_rate > 0)
      return static_cast<uint32_t>(mode.refresh_rate);
    const int display = SDL_GetWindowDisplayIndex(sdl_);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      return static_cast<uint32_t>(mode.refresh_rate);
    return 0;
  }

  // The back buffer scaled over the window's drawable (a plain copy at the same size).
  void BlitToWindow() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_, &dw, &dh);
    GLint w = static_cast<GLint>(params_.BackBufferWidth), h = static_cast<GLint>(params_.BackBufferHeight);
    const bool scaled = dw != w || dh != h;
    // GL refuses a scaled blit from a multisampled framebuffer, so the single-sampled copy is the
    // source when it exists. Callers must have run Resolve first or the window shows old contents.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : fbo_);
    // Leaves the window as the draw target; the callers bind fbo_ again. Both sides count rows
    // from the bottom, so the picture needs no flip here.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits are clipped by the scissor box if the test is on.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
  }

  // The driver builds its program for a kind of blit (scaled or not) the first time it
  // does one: on llvmpipe a compile of 40 to 80 ms. The first clear with the window at a
  // size not blitted to yet does one blit of the back buffer into the window, so the cost
  // falls in the drawing of the first frame (with the display mode settled, so only the
  // kind the presents use is built) instead of in the present that ends it and delays the
  // next frame; nothing is seen, as every present blits the whole window again before its
  // swap.
  void WarmPresent() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_, &dw, &dh);
    const bool scaled =
        dw != static_cast<int>(params_.BackBufferWidth) || dh != static_cast<int>(params_.BackBufferHeight);
    // One bit per kind: a 640 by 480 back buffer in a 1280 by 960 drawable is kind 2. The first
    // clear then sets warmedBlits_ to 2, later clears at that size return early, and a change to a
    // 640 by 480 drawable warms kind 1 once.
    const unsigned kind = scaled ? 2u : 1u;
    if (warmedBlits_ & kind) return;
    // Never cleared again, as the work belongs to the context, which lives as long as the device.
    warmedBlits_ |= kind;
    Resolve();
    BlitToWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }

  // Asks SDL first so that the usual case, with this context already current, costs no switch.
  void MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != ctx_) SDL_GL_MakeCurrent(sdl_, ctx_);
  }

  // Makes the framebuffers for p and marks all state for reapplying. The target names must be 0 on
  // entry, as after DestroyTargets, since build overwrites them. On success fbo_ is bound; on
  // failure the names are 0 again.
  Result MakeTargets(const D3DPRESENT_PARAMETERS& p) {
    GLsizei w = static_cast<GLsizei>(p.BackBufferWidth), h = static_cast<GLsizei>(p.BackBufferHeight);
    bool is16 = FormatBytes(p.BackBufferFormat) == 2;
    GLenum colorFormat = is16 ? GL_RGB565 : GL_RGB8;
    // Types 0 and 1 both mean no multisampling. Zero samples make glRenderbufferStorageMultisample
    // behave like the plain call, so one path serves both cases.
    GLsizei samples = p.MultiSampleType >= 2 ? static_cast<GLsizei>(p.MultiSampleType) : 0;
    GLenum depthFormat = GL_DEPTH_COMPONENT16;
    if (p.AutoDepthStencilFormat == D3DFMT_D24X8 || p.AutoDepthStencilFormat == D3DFMT_D24S8 ||
        p.AutoDepthStencilFormat == D3DFMT_D24X4S4)
      depthFormat = GL_DEPTH_COMPONENT24;
    if (p.AutoDepthStencilFormat == D3DFMT_D32) depthFormat = GL_DEPTH_COMPONENT32;
    // Builds the whole set with one colour format. It does not clean up after itself: a false
    // result leaves partly made objects, which the caller destroys before trying again or giving
    // up.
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
      // A multisampled buffer cannot be read or scaled directly, so a second, single-sampled
      // framebuffer of the same size and colour format receives its resolved picture. It needs no
      // depth, as only colour is copied.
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
    // A 16-bit back buffer that the driver will not make as RGB565 is tried once more as RGB8. A
    // 32-bit one started with RGB8, so a retry would only fail the same way and it returns at
    // once.
    if (!build(colorFormat)) {
      DestroyTargets();
      if (!is16 || !build(GL_RGB8)) {
        DestroyTargets();
        return D3DERR_NOTAVAILABLE;
      }
    }
    glViewport(0, 0, w, h);
    if (samples) glEnable(GL_MULTISAMPLE);
    // With every bit set, the next draw sends all the state it uses. The applied values below are
    // set to ones no draw can match: rhw is 0 or 1, so -1 forces the projection to be loaded.
    dirty_ = DirtyAll;
    appliedRhw_ = -1;
    appliedFvf_ = 0xFFFFFFFFu;
    materialApplied_ = false;
    return S_OK;
  }

  // Safe to repeat: names are zeroed after deletion and zero names are skipped. MakeTargets and
  // DoReset both depend on this in their failure paths.
  void DestroyTargets() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    fbo_ = resolveFbo_ = color_ = depth_ = resolveColor_ = 0;
  }

  // Averages the samples into the single-sampled copy; without multisampling it does nothing.
  // Source and destination rectangles are the same, as GL requires for a multisampled source. It
  // ends with fbo_ bound for both reading and drawing.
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
  uint32_t refreshHz_ = 0;  // of the display the window is on; 0 when it does not say
  FramePacer pacer_;
  // Zero means not made: no depth_ without an automatic depth buffer, and no resolve pair without
  // multisampling.
  GLuint fbo_ = 0, color_ = 0, depth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;

  // Textures. The rasteriser lets go of a deleted texture's storage only when the scenes
  // that drew with it are reused, which can be long after the deletion: at a machine change
  // the old machine's textures would stay beside the new ones. So a released texture's GL
  // object is kept for a few presents, and a new texture of the same shape takes it over,
  // storage and all.
  struct TextureShape {
    uint32_t width = 0, height = 0, levels = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // All four members take part, so a match means that the spare's storage fits the new texture
    // level by level and can be filled without being specified again.
    bool operator==(const TextureShape&) const = default;
  };
  struct SpareTexture {
    GLuint name;
    TextureShape shape;
    uint64_t releasedAt;  // presents_ then
  };
  // The format is the Direct3D one. Two formats that share a GL internal format still count as
  // different shapes.
  static TextureShape ShapeOf(const Texture& tex) {
    return {tex.Width(0), tex.Height(0), tex.GetLevelCount(), tex.Format()};
  }
  // Moves a texture name from the live list to the spares, stamped with the present count. A name
  // with no recorded shape could not be matched later, so it is deleted instead.
  void KeepSpareTexture(GLuint name) {
    auto it = std::find_if(liveShapes_.begin(), liveShapes_.end(), [&](const auto& e) { return e.first == name; });
    if (it == liveShapes_.end()) {
      glDeleteTextures(1, &name);
      return;
    }
    // The live list has no order to keep, so the entry is removed by copying the last one over it
    // and dropping the last. The shape has to be saved in the spare before that overwrite.
    spares_.push_back({name, it->second, presents_});
    *it = liveShapes_.back();
    liveShapes_.pop_back();
  }
  // Deletes the spares released more than age presents ago (all of them for 0).
  void DeleteSpareTextures(uint64_t age) {
    // Moves the spares to keep to the front and returns where the others begin. For age 0 the test
    // is false for each entry, so all are deleted; for age 2, those released at most two presents
    // ago stay.
    auto old = std::stable_partition(spares_.begin(), spares_.end(),
                                     [&](const SpareTexture& s) { return age && presents_ - s.releasedAt <= age; });
    for (auto it = old; it != spares_.end(); ++it) glDeleteTextures(1, &it->name);
    spares_.erase(old, spares_.end());
  }
  std::vector<std::pair<GLuint, TextureShape>> liveShapes_;  // every texture object in use
  std::vector<SpareTexture> spares_;
  // Counts completed presents and serves as the clock for the age of spares.
  uint64_t presents_ = 0;
  unsigned warmedBlits_ = 0;  // kinds of blit to the window done once: 1 plain, 2 scaled
  // Drawing.
  void ApplyRenderStates();
  void ApplyViewport();
  void ApplyTransforms(bool rhw, bool projection);
  void ApplyLights();
  void ApplyMaterial(bool hasDiffuse);
  void ApplyStages(uint32_t fvf);
  void BindTexture(uint32_t unit, Texture& tex);
  void UploadTexture(Texture& tex);
  void SetupArrays(const DrawCall& call, bool rhw);
  uint32_t units_ = 1;         // texture units used (at most 8)
  uint32_t maxLights_ = 8;
  // A value of -2 marks a stage whose coordinate set is not in the vertex format. Both negative
  // values make SetupArrays send a constant coordinate instead of an array.
  int texSet_[D3D_STAGE_COUNT] = {};  // vertex coordinate set per active stage (-1 generated)
  int activeStages_ = 0;       // units in use after ApplyStages
  // Units from activeStages_ up to these may still be on (texture or generation), or still
  // have a coordinate array or a coordinate other than (0, 0, 0, 1): the units beyond are
  // off already and are not turned off again at every draw.
  uint32_t stagesOn_ = D3D_STAGE_COUNT, coordUnits_ = D3D_STAGE_COUNT;
  // What ApplyStages left in each unit, so that a stage drawn again as it was issues nothing.
  struct UnitState {
    // Starts false, so the first use of a unit sets everything. It stays true once set, even while
    // the unit is off.
    bool known = false;  // on, combiner and generation below hold
    bool on = false;     // GL_TEXTURE_2D, in the combine mode
    int gen = 0;         // coordinate generation mode, 0 off
    // Colour operation and its two arguments, then the same for alpha; ApplyStages compares in
    // this order.
    uint32_t combine[6] = {};
  };
  UnitState unitState_[D3D_STAGE_COUNT];
  int appliedRhw_ = -1;        // kind of vertices the transforms were set up for
  uint32_t appliedFvf_ = 0xFFFFFFFFu;
  // True while GL holds the material for lit drawing. An unlit draw clears it, since it turns
  // colour material off, and the next lit draw then applies the material again.
  bool materialApplied_ = false;
  bool appliedHasDiffuse_ = false;
  int glLights_ = 0;  // GL lights enabled
};

// ---------------------------------------------------------------- drawing

void ColourToFloats(D3DCOLOR c, GLfloat out[4]) {
  // Example: 0x80FF4000 gives red 1.0, green 0.25, blue 0 and alpha 0.5, to two places.
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

void ColourValue(const D3DCOLORVALUE& c, GLfloat out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// An unknown value gives one for the source and zero for the destination, which is the same as
// drawing without blending. The two combined factors, which set both sides, are split by
// ApplyRenderStates before it calls here.
GLenum BlendFactor(uint32_t b, bool source) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return source ? GL_SRC_ALPHA_SATURATE : GL_ONE;
    default: return source ? GL_ONE : GL_ZERO;
  }
}

// Anything outside the listed values, zero included, lets every fragment pass.
GLenum CompareFunc(uint32_t f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// Vectors are rows here, so the product applies a first and then b. out is written while a and b
// are still being read, so it must be a different object from both.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += a(r, k) * b(k, c);
      out(r, c) = v;
    }
}

void SetEnabled(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// Source and operand of one texture-stage argument, for colour or alpha.
void CombineArg(uint32_t arg, bool alpha, GLenum& source, GLenum& operand) {
  // The low bits pick the source; the complement and alpha-replicate modifiers are handled
  // separately below.
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: source = GL_PREVIOUS; break;
    case D3DTA_TEXTURE: source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: source = GL_CONSTANT; break;
    default: source = GL_PRIMARY_COLOR; break;  // DIFFUSE (and SPECULAR, which has no GL source)
  }
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  // The alpha half of a GL combiner accepts only alpha operands. For colour, the texture argument
  // with complement gives GL_TEXTURE with GL_ONE_MINUS_SRC_COLOR.
  if (alpha || (arg & D3DTA_ALPHAREPLICATE))
    operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One half (colour or alpha) of a stage through GL_COMBINE.
void Combine(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
  // Acts on the active texture unit, which must be in GL_COMBINE mode for the settings to take
  // effect. It sets function, arguments and scale anew each time, so nothing of an earlier
  // operation remains in use.
  const GLenum mode = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum src[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                         alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                         alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
  const GLenum opnd[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                          alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                          alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
  GLfloat scale = 1.0f;
  GLenum fn = GL_MODULATE;
  uint32_t a0 = arg1, a1 = arg2;
  uint32_t blendSource = 0;
  bool interpolate = false;
  switch (op) {
    case D3DTOP_DISABLE:  // alpha only: the stage passes the current alpha on
      fn = GL_REPLACE;
      a0 = D3DTA_CURRENT;
      break;
    case D3DTOP_SELECTARG1: fn = GL_REPLACE; break;
    case D3DTOP_SELECTARG2: fn = GL_REPLACE; a0 = arg2; break;
    // The factor is applied to the combiner's result before clamping: 0.5 times 0.5 doubled is 0.5
    // again. GL accepts only 1, 2 and 4 as scales.
    case D3DTOP_MODULATE2X: scale = 2.0f; break;
    case D3DTOP_MODULATE4X: scale = 4.0f; break;
    case D3DTOP_ADD: fn = GL_ADD; break;
    case D3DTOP_ADDSIGNED: fn = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: fn = GL_ADD_SIGNED; scale = 2.0f; break;
    case D3DTOP_SUBTRACT: fn = GL_SUBTRACT; break;
    // GL_INTERPOLATE computes arg1 * a + arg2 * (1 - a), with a taken from the third argument.
    // These cases choose only where that alpha comes from.
    case D3DTOP_BLENDDIFFUSEALPHA: interpolate = true; blendSource = D3DTA_DIFFUSE; break;
    case D3DTOP_BLENDTEXTUREALPHA: interpolate = true; blendSource = D3DTA_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: interpolate = true; blendSource = D3DTA_TFACTOR; break;
    case D3DTOP_BLENDCURRENTALPHA: interpolate = true; blendSource = D3DTA_CURRENT; break;
    default: break;  // MODULATE and what GL cannot express
  }
  if (interpolate) fn = GL_INTERPOLATE;
  glTexEnvi(GL_TEXTURE_ENV, mode, static_cast<GLint>(fn));
  GLenum s, o;
  CombineArg(a0, alpha, s, o);
  glTexEnvi(GL_TEXTURE_ENV, src[0], static_cast<GLint>(s));
  glTexEnvi(GL_TEXTURE_ENV, opnd[0], static_cast<GLint>(o));
  // Set for GL_REPLACE too, where GL ignores it.
  CombineArg(a1, alpha, s, o);
  glTexEnvi(GL_TEXTURE_ENV, src[1], static_cast<GLint>(s));
  glTexEnvi(GL_TEXTURE_ENV, opnd[1], static_cast<GLint>(o));
  if (interpolate) {
    // Asked for as alpha even in the colour half, because the blend weight is an alpha value there
    // as well. The source has no modifier, so the operand is plain GL_SRC_ALPHA.
    CombineArg(blendSource, true, s, o);
    glTexEnvi(GL_TEXTURE_ENV, src[2], static_cast<GLint>(s));
    glTexEnvi(GL_TEXTURE_ENV, opnd[2], GL_SRC_ALPHA);
  }
  // Sent even when it is 1, or a unit that last did a 2X or 4X operation would stay too bright.
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

// The internal format says how GL stores the texels; the other two describe the layout of the
// memory copy, for uploads and for reading back alike.
struct TexFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

// The reversed packed types put the first component in the low bits, so with GL_BGRA blue is
// lowest and alpha highest, as in the Direct3D formats. For the X formats the internal format has
// no alpha, so the unused bits are dropped and sampling gives alpha 1.
TexFormat GlFormatOf(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_R5G6B5: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

GLint AddressMode(uint32_t a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// Turns the top-based viewport into GL's bottom-based one. In a back buffer 480 high, Y 100 with
// height 200 ends at 300, so GL's lower edge is 480 - 300 = 180.
void GlDevice::ApplyViewport() {
  GLint h = static_cast<GLint>(params_.BackBufferHeight);
  glViewport(static_cast<GLint>(viewport_.X), h - static_cast<GLint>(viewport_.Y + viewport_.Height),
             static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
  glDepthRange(viewport_.MinZ, viewport_.MaxZ);
}

// Sends the whole group of render states whenever DirtyRender is set, with no comparison per
// state. Lighting and material colours that depend on render states are left to ApplyLights and
// ApplyMaterial.
void GlDevice::ApplyRenderStates() {
  const uint32_t* rs = renderStates_;
  bool depth = params_.EnableAutoDepthStencil != 0;
  // The same flag decided in MakeTargets whether a depth buffer exists, so testing is off when
  // there is none.
  SetEnabled(GL_DEPTH_TEST, depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  SetEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  uint32_t src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
  // These two source values fix both factors and override the destination state.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    src = D3DBLEND_SRCALPHA;
    dst = D3DBLEND_INVSRCALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    src = D3DBLEND_INVSRCALPHA;
    dst = D3DBLEND_SRCALPHA;
  }
  glBlendFunc(BlendFactor(src, true), BlendFactor(dst, false));
  switch (rs[D3DRS_BLENDOP]) {
    case D3DBLENDOP_SUBTRACT: glBlendEquation(GL_FUNC_SUBTRACT); break;
    case D3DBLENDOP_REVSUBTRACT: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
    case D3DBLENDOP_MIN: glBlendEquation(GL_MIN); break;
    case D3DBLENDOP_MAX: glBlendEquation(GL_MAX); break;
    default: glBlendEquation(GL_FUNC_ADD); break;
  }
  SetEnabled(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
  // Only the low byte of the reference counts: 0x80 becomes 128 / 255, about 0.502.
  glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  // Direct3D's CCW culling removes counter-clockwise triangles: clockwise ones are front.
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
    // Counter-clockwise triangles are declared front faces, so culling the back removes the
    // clockwise ones.
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    default:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
  }
  switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  SetEnabled(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);
  SetEnabled(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
  uint32_t mask = rs[D3DRS_COLORWRITEENABLE];
  glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
              (mask & 8) ? GL_TRUE : GL_FALSE);
  // On a back buffer with one sample the switch has no effect, so it is left alone.
  if (params_.MultiSampleType >= 2) SetEnabled(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
  GLfloat ambient[4];
  ColourToFloats(rs[D3DRS_AMBIENT], ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
  GLfloat factor[4];
  ColourToFloats(rs[D3DRS_TEXTUREFACTOR], factor);
  // Direct3D has one texture factor for all stages, GL a constant colour for each unit, so each
  // usable unit gets the same value. CombineArg reads it as GL_CONSTANT.
  for (uint32_t u = 0; u < units_; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
  }
  // Unit 0 is the resting choice between steps.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_FOG);
}

// Loads the matrices for one kind of vertices. projection says whether the projection must be
// loaded too; the modelview always is. The matrix mode is GL_MODELVIEW on return, and the
// screen-space path without projection depends on finding it so.
void GlDevice::ApplyTransforms(bool rhw, bool projection) {
  if (rhw) {
    // Screen pixels: Direct3D puts pixel centres on integer coordinates, GL half a pixel in.
    // A little less than half a pixel keeps edges off the pixel centres, where the two fill
    // rules (top-left against GL's bottom-left origin) would disagree.
    if (projection) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // Comes to 0.4921875. With a viewport at 0, a vertex at x = 10 lands at 10.4921875 in the
      // window, just short of the pixel centre at 10.5.
      const double shift = 0.5 - 1.0 / 128.0;
      double l = viewport_.X - shift, t = viewport_.Y - shift;
      // Bottom and top are given swapped so that y grows downwards. With near 0 and far -1, depth
      // becomes 2z - 1, so 0 to 1 spans GL's -1 to 1.
      glOrtho(l, l + viewport_.Width, t + viewport_.Height, t, 0.0, -1.0);
      glMatrixMode(GL_MODELVIEW);
    }
    glLoadIdentity();
    return;
  }
  // Row-vector matrices are GL's column-major matrices of the same transform.
  if (projection) {
    glMatrixMode(GL_PROJECTION);
    // Applied after the projection: a point on the near plane with z = 0 ends at -w, and one on
    // the far plane with z = w stays at w. Without it half of GL's depth range would go unused.
    D3DMATRIX depthFix{};
    depthFix._11 = depthFix._22 = depthFix._44 = 1.0f;
    depthFix._33 = 2.0f;   // z' = 2z - w: Direct3D's [0, w] becomes GL's [-w, w]
    depthFix._43 = -1.0f;
    D3DMATRIX p;
    Multiply(projection_, depthFix, p);
    glLoadMatrixf(p.data());
    glMatrixMode(GL_MODELVIEW);
  }
  // World first, then view, since GL keeps both in its one modelview matrix.
  D3DMATRIX wv;
  Multiply(world_, view_, wv);
  glLoadMatrixf(wv.data());
}

// GL multiplies a light's position and spot direction by the modelview matrix at the moment they
// are set. This leaves the bare view matrix loaded, so ApplyTransforms must follow before
// three-dimensional vertices are drawn.
void GlDevice::ApplyLights() {
  // Positions and directions are given in world space: specify them under the view matrix.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view_.data());
  int n = 0;
  bool specular = renderStates_[D3DRS_SPECULARENABLE] != 0;
  for (const LightSlot& slot : lights_) {
    // Active lights are packed into consecutive GL lights: enabled slots 0 and 5 become GL_LIGHT0
    // and GL_LIGHT1. Once maxLights_ are in use, further slots are ignored.
    if (!slot.set || !slot.enabled || n >= static_cast<int>(maxLights_)) continue;
    const D3DLIGHT8& l = slot.light;
    GLenum id = GL_LIGHT0 + static_cast<GLenum>(n++);
    glEnable(id);
    GLfloat c[4];
    ColourValue(l.Diffuse, c);
    glLightfv(id, GL_DIFFUSE, c);
    ColourValue(l.Ambient, c);
    glLightfv(id, GL_AMBIENT, c);
    // GL has no separate switch for specular light, so black stands in when it is disabled;
    // ApplyMaterial does the same with the material.
    ColourValue(specular ? l.Specular : D3DCOLORVALUE{0, 0, 0, 0}, c);
    glLightfv(id, GL_SPECULAR, c);
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // Direct3D gives the way the light travels, GL wants the vector towards the light, hence the
      // signs. The zero fourth component marks a directional light, to which GL applies no
      // attenuation.
      GLfloat pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
      glLightfv(id, GL_POSITION, pos);
      // The value 180 means no cone. It must be set, as this GL light may have been a spot light
      // before.
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    } else {
      GLfloat pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
      glLightfv(id, GL_POSITION, pos);
      glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
      glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
      glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
      if (l.Type == D3DLIGHT_SPOT) {
        GLfloat dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
        glLightfv(id, GL_SPOT_DIRECTION, dir);
        // Phi is the full cone in radians, GL wants half of it in degrees: 1.5708 becomes 45. GL
        // rejects cutoffs above 90 other than 180, so the result is clamped.
        glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
        glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
      } else {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      }
    }
  }
  // Turns off only the lights left from last time: going from 3 lights to 1 disables numbers 1 and
  // 2.
  for (int i = n; i < glLights_; ++i) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
  glLights_ = n;
}

void GlDevice::ApplyMaterial(bool hasDiffuse) {
  GLfloat c[4];
  ColourValue(material_.Diffuse, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
  ColourValue(material_.Ambient, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
  ColourValue(renderStates_[D3DRS_SPECULARENABLE] ? material_.Specular : D3DCOLORVALUE{0, 0, 0, 0}, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
  ColourValue(material_.Emissive, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
  // GL rejects a shininess outside 0 to 128.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
  // Colour sources: the vertex colour stands in for the material where the states say so.
  bool vertexColour = hasDiffuse && renderStates_[D3DRS_COLORVERTEX];
  bool diffuse = vertexColour && renderStates_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
  bool ambient = vertexColour && renderStates_[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
  bool emissive = vertexColour && renderStates_[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
  // GL lets the vertex colour drive one choice at a time, so the cases are ranked: diffuse with
  // ambient, then diffuse, ambient and emissive. If diffuse and emissive both ask for it, source
  // is 2 and only diffuse follows the vertex.
  int source = diffuse && ambient ? 1 : diffuse ? 2 : ambient ? 3 : emissive ? 4 : 0;
  if (source == 0) {
    glDisable(GL_COLOR_MATERIAL);
  } else {
    const GLenum modes[] = {0, GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE, GL_AMBIENT, GL_EMISSION};
    // The mode is chosen before enabling, because GL starts copying the current colour into the
    // selected material property at once.
    glColorMaterial(GL_FRONT_AND_BACK, modes[source]);
    glEnable(GL_COLOR_MATERIAL);
  }
}

// Brings the GL object up to date and leaves it bound on the active unit, which BindTexture relies
// on. A texture without an object takes a spare of the same shape or a new name and gets every
// level; one with an object gets only its dirty levels.
void GlDevice::UploadTexture(Texture& tex) {
  TexFormat f = GlFormatOf(tex.Format());
  bool fresh = tex.BackendName == 0;
  bool respecify = fresh;  // a new object needs its images made; a spare one has them
  if (fresh) {
    const TextureShape shape = ShapeOf(tex);
    // A match hands over its storage, so its levels are filled with glTexSubImage2D. Removing it
    // from the spares keeps DeleteSpareTextures from deleting a name in use.
    auto spare = std::find_if(spares_.begin(), spares_.end(), [&](const SpareTexture& s) { return s.shape == shape; });
    GLuint name = 0;
    if (spare != spares_.end()) {
      name = spare->name;
      spares_.erase(spare);
      respecify = false;
    } else {
      glGenTextures(1, &name);
    }
    tex.BackendName = name;
    // The shape is remembered by name because KeepSpareTexture is given nothing else to find it
    // by.
    liveShapes_.emplace_back(name, shape);
  }
  glBindTexture(GL_TEXTURE_2D, tex.BackendName);
  if (fresh) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL otherwise expects mipmaps down to 1 by 1 and treats a shorter chain as incomplete when a
    // mipmap filter is used. With 3 levels the last is number 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(tex.GetLevelCount()) - 1);
    // Unlike any stage state: the first bind sets filters and addressing on the object.
    tex.AppliedMag = tex.AppliedMin = tex.AppliedMip = tex.AppliedAddrU = tex.AppliedAddrV = 0xFFFFFFFFu;
  }
  // Rows follow each other without padding. A 16-bit level one texel wide has rows of 2 bytes,
  // where GL's default alignment would step by 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (uint32_t level = 0; level < tex.GetLevelCount(); ++level) {
    // A fresh texture ignores the dirty marks: a spare still holds another texture's texels, so
    // each level must be replaced.
    if (!fresh && !tex.LevelDirty(level)) continue;
    GLsizei w = static_cast<GLsizei>(tex.Width(level)), h = static_cast<GLsizei>(tex.Height(level));
    if (respecify)
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), f.internal, w, h, 0, f.format, f.type,
                   tex.LevelData(level));
    else
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, f.format, f.type, tex.LevelData(level));
    tex.ClearLevelDirty(level);
  }
  tex.Dirty = false;
  // GL keeps the texels: a managed texture in a format GL stores exactly needs no copy of
  // its own (it comes back through glGetTexImage if it is locked again).
  const D3DFORMAT fmt = tex.Format();
  // Dynamic textures keep their memory copy, as do the 16-bit formats, for which GL may choose a
  // different precision.
  if (tex.Pool() == D3DPOOL_MANAGED && !(tex.Usage() & D3DUSAGE_DYNAMIC) &&
      (fmt == D3DFMT_A8R8G8B8 || fmt == D3DFMT_X8R8G8B8))
    tex.DropMemoryCopy();
}

// Copies one level back in the layout in which it was uploaded. out must have room for the whole
// level with unpadded rows. Returns false if the texture has no GL object, and out is then
// untouched.
bool GlDevice::DoReadTexture(const Texture& tex, uint32_t level, uint8_t* out) {
  if (!tex.BackendName || !ctx_) return false;
  MakeCurrent();
  // The binding of the active unit is the device's: it is put back for the next draw.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, tex.BackendName);
  TexFormat f = GlFormatOf(tex.Format());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), f.format, f.type, out);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  return true;
}

// Uploads ahead of the first draw so that BindTexture finds the texture ready. Filters and
// addressing are not set here, as they depend on the stage; a first upload marks them as unset for
// the later bind.
void GlDevice::DoPreLoad(Resource& r) {
  if (!r.IsTexture() || !ctx_) return;
  auto& tex = static_cast<Texture&>(r);
  if (!tex.Dirty && tex.BackendName) return;
  MakeCurrent();
  // The binding of the active unit is the device's: it is put back for the next draw.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  UploadTexture(tex);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// Leaves unit active and tex bound there; ApplyStages issues its remaining calls for the stage on
// that basis.
void GlDevice::BindTexture(uint32_t unit, Texture& tex) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (tex.Dirty || !tex.BackendName)
    UploadTexture(tex);
  else
    glBindTexture(GL_TEXTURE_2D, tex.BackendName);
  // Filters and addressing are stage states in Direct3D: applied to the texture at bind time.
  const uint32_t* t = stageStates_[unit];
  uint32_t mag = t[D3DTSS_MAGFILTER], min = t[D3DTSS_MINFILTER], mip = t[D3DTSS_MIPFILTER];
  // In GL the filters belong to the texture object, so the last values sent are kept with the
  // texture and unchanged ones are not sent again.
  if (mag != tex.AppliedMag || min != tex.AppliedMin || mip != tex.AppliedMip) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    bool linear = min != D3DTEXF_POINT;
    GLint m;
    // GL's minification filter combines two Direct3D states: min chooses between texels, mip
    // between levels. Without a mip filter only the base level is sampled, so the modes without
    // mipmaps are used.
    if (mip == D3DTEXF_NONE)
      m = linear ? GL_LINEAR : GL_NEAREST;
    else if (mip == D3DTEXF_POINT)
      m = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
      m = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m);
    tex.AppliedMag = mag;
    tex.AppliedMin = min;
    tex.AppliedMip = mip;
  }
  if (t[D3DTSS_ADDRESSU] != tex.AppliedAddrU || t[D3DTSS_ADDRESSV] != tex.AppliedAddrV) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(t[D3DTSS_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(t[D3DTSS_ADDRESSV]));
    GLfloat border[4];
    ColourToFloats(t[D3DTSS_BORDERCOLOR], border);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    tex.AppliedAddrU = t[D3DTSS_ADDRESSU];
    tex.AppliedAddrV = t[D3DTSS_ADDRESSV];
  }
}

// Sets up a unit for each stage of the cascade, then turns off units left on by the previous call.
// texSet_ and activeStages_ are its results for SetupArrays, which must therefore run afterwards.
void GlDevice::ApplyStages(uint32_t fvf) {
  int active = 0;
  uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (uint32_t s = 0; s < units_; ++s) {
    const uint32_t* t = stageStates_[s];
    // The first stage that is off, or has no texture, ends the cascade.
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE || !textures_[s]) break;
    Texture& tex = *textures_[s];
    BindTexture(s, tex);
    UnitState& unit = unitState_[s];
    if (!unit.known || !unit.on) {
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    const uint32_t combine[6] = {t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2],
                                 t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]};
    // The first use of a unit is forced through by known, since the zeros in combine say nothing
    // about what GL holds.
    if (!unit.known || std::memcmp(combine, unit.combine, sizeof combine) != 0) {
      Combine(false, combine[0], combine[1], combine[2]);
      Combine(true, combine[3], combine[4], combine[5]);
      std::memcpy(unit.combine, combine, sizeof combine);
    }

    // Texture coordinates: a vertex set, or generated from camera-space vectors.
    uint32_t tci = t[D3DTSS_TEXCOORDINDEX];
    // The high half of the index state selects the generation mode, the low half the vertex
    // coordinate set.
    uint32_t gen = tci & 0xFFFF0000u;
    bool generated = gen != D3DTSS_TCI_PASSTHRU;
    const GLint mode = !generated                                ? 0
                       : gen == D3DTSS_TCI_CAMERASPACENORMAL     ? GL_NORMAL_MAP
                       : gen == D3DTSS_TCI_CAMERASPACEPOSITION ? GL_EYE_LINEAR
                                                               : GL_REFLECTION_MAP;
    if (unit.known && unit.gen == mode) {
      // As the unit has it.
    } else if (generated) {
      // GL transforms eye planes by the inverse of the current modelview matrix when they are
      // given. Under the identity they stay axis planes, so S, T and R become the camera-space x,
      // y and z.
      if (mode == GL_EYE_LINEAR) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
        glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
        glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
        glPopMatrix();
      }
      for (GLenum c : {GL_S, GL_T, GL_R}) glTexGeni(c, GL_TEXTURE_GEN_MODE, mode);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glEnable(GL_TEXTURE_GEN_R);
    } else {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
    }
    unit.known = unit.on = true;
    unit.gen = mode;
    glMatrixMode(GL_TEXTURE);
    uint32_t flags = t[D3DTSS_TEXTURETRANSFORMFLAGS];
    // Pre-transformed (screen) vertices pass their coordinates untransformed.
    const bool screen = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    if ((flags & 0xFF) == D3DTTFF_DISABLE || screen) {
      glLoadIdentity();
    } else {
      // A copy, as the conversion below rearranges it and the recorded matrix must stay as it was
      // given.
      D3DMATRIX m = textureMatrix_[s];
      if (!generated) {
        // Two-component coordinates are transformed as (u, v, 1): the translation is row 3,
        // GL takes it from row 4.
        m._41 = m._31;
        // After the move GL computes u' = u * _11 + v * _21 + _41, with the translation that came
        // from _31. Row 3 is then cleared, its values having been moved.
        m._42 = m._32;
        m._43 = m._33;
        m._31 = m._32 = m._33 = 0.0f;
      }
      if (!(flags & D3DTTFF_PROJECTED)) {
        // GL always divides by q; Direct3D only when asked to.
        m._14 = m._24 = m._34 = 0.0f;
        // With the fourth column at (0, 0, 0, 1), q stays 1 for the usual coordinates and the
        // division changes nothing.
        m._44 = 1.0f;
      }
      glLoadMatrixf(m.data());
    }
    glMatrixMode(GL_MODELVIEW);
    // With one set in the vertex format, index 0 is stored as 0 and index 1 as -2.
    texSet_[s] = generated ? -1 : static_cast<int>(tci & 0xFFFF) < static_cast<int>(sets)
                                      ? static_cast<int>(tci & 0xFFFF)
                                      : -2;
    ++active;
  }
  // Visits only units that can still be on: after 3 active stages, a draw with 1 turns off units 1
  // and 2. known and combine are kept, as the combiner survives being disabled and need not be
  // sent again when the stage returns.
  for (uint32_t s = static_cast<uint32_t>(active); s < std::min(stagesOn_, units_); ++s) {
    glActiveTexture(GL_TEXTURE0 + s);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    unitState_[s].on = false;
    unitState_[s].gen = 0;
  }
  glActiveTexture(GL_TEXTURE0);
  activeStages_ = active;
  stagesOn_ = static_cast<uint32_t>(active);
}

// Points GL at the vertex data, from a buffer object or from the caller's memory. In the second
// case the memory must stay valid until the draw call has been issued.
void GlDevice::SetupArrays(const DrawCall& call, bool rhw) {
  const uint32_t fvf = fvf_;
  // Offsets of the vertex parts in the flexible format.
  uint32_t off = rhw ? 16 : FvfStride(fvf & D3DFVF_POSITION_MASK);
  // The parts follow in a fixed order, so each one present moves the next. A screen-space vertex
  // with diffuse, specular and one coordinate set has position at 0, diffuse at 16, specular at 20
  // and coordinates at 24. Point size and specular are not sent, but must be counted.
  uint32_t normalOff = 0, diffuseOff = 0;
  bool hasNormal = (fvf & D3DFVF_NORMAL) != 0, hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
  if (hasNormal) {
    normalOff = off;
    off += 12;
  }
  if (fvf & D3DFVF_PSIZE) off += 4;
  if (hasDiffuse) {
    diffuseOff = off;
    off += 4;
  }
  if (fvf & D3DFVF_SPECULAR) off += 4;
  uint32_t texOff = off;
  uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;

  const uint8_t* base;
  if (call.buffer) {
    // The constness is cast away to store the GL name and clear the dirty mark; the vertices are
    // not altered.
    auto* vb = const_cast<VertexBuffer*>(call.buffer);
    if (!vb->BackendName) {
      GLuint name = 0;
      glGenBuffers(1, &name);
      vb->BackendName = name;
      // A new buffer object is empty, so the upload below must run even if the memory was marked
      // as up to date.
      vb->Dirty = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vb->BackendName);
    // Replaces the whole store, whatever part changed.
    if (vb->Dirty) {
      glBufferData(GL_ARRAY_BUFFER, vb->Size(), vb->Data(),
                   (vb->Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
      vb->Dirty = false;
    }
    // Offsets into the bound buffer.
    base = reinterpret_cast<const uint8_t*>(
        static_cast<uintptr_t>(call.bufferOffset + static_cast<size_t>(std::max(call.baseVertex, 0)) * call.stride));
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    base = call.vertices;
  }
  GLsizei stride = static_cast<GLsizei>(call.stride);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base);
  if (hasNormal && !rhw) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, base + normalOff);
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3f(0.0f, 0.0f, 0.0f);
  }
  if (hasDiffuse) {
    glEnableClientState(GL_COLOR_ARRAY);
    // With GL_BGRA as the size, GL reads the bytes as blue, green, red, alpha, which is how a
    // packed D3DCOLOR lies in little-endian memory.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + diffuseOff);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    // Vertices without a colour count as white, so modulating by them leaves the texture
    // unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  // Covers the units in use now and those the previous draw left with an array. After 2 units, a
  // draw with none still visits both to switch their arrays off; the next such draw visits none.
  const uint32_t coordUnits = std::max(static_cast<uint32_t>(activeStages_), std::min(coordUnits_, units_));
  for (uint32_t u = 0; u < coordUnits; ++u) {
    glClientActiveTexture(GL_TEXTURE0 + u);
    int set = static_cast<int>(u) < activeStages_ ? texSet_[u] : -1;
    if (set >= 0 && static_cast<uint32_t>(set) < sets) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      // Each set is taken as two floats, 8 bytes, so set 1 starts 8 bytes after texOff.
      glTexCoordPointer(2, GL_FLOAT, stride, base + texOff + 8u * static_cast<uint32_t>(set));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glMultiTexCoord4f(GL_TEXTURE0 + u, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }
  glClientActiveTexture(GL_TEXTURE0);
  coordUnits_ = static_cast<uint32_t>(activeStages_);
}

// Applies what has changed, then draws. The order counts: lights before transforms, because they
// overwrite the modelview matrix, and stages before arrays, because the arrays need texSet_. Bits
// are cleared only for state that was really handled; the rest waits for a draw that needs it.
Result GlDevice::DoDraw(const DrawCall& call) {
  MakeCurrent();
  const bool rhw = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  const bool hasDiffuse = (fvf_ & D3DFVF_DIFFUSE) != 0;
  const bool lit = !rhw && renderStates_[D3DRS_LIGHTING] != 0;
  uint32_t handled = DirtyViewport | DirtyRender;
  if (dirty_ & DirtyViewport) ApplyViewport();
  if (dirty_ & DirtyRender) ApplyRenderStates();
  bool lightsApplied = false;
  // Screen-space draws skip the lights and keep their dirty bit, so the change reaches GL at the
  // next three-dimensional draw.
  if (!rhw) {
    // Light positions follow the view; the specular switch changes their colours.
    if (dirty_ & (DirtyLights | DirtyView | DirtyRender)) {
      ApplyLights();
      lightsApplied = true;
    }
    handled |= DirtyLights;
  }
  // Lights are specified under the bare view matrix: the world part must be loaded again.
  if (appliedRhw_ != static_cast<int>(rhw) || lightsApplied ||
      (dirty_ & (DirtyWorld | DirtyView | DirtyProjection | DirtyViewport | DirtyLights))) {
    // The projection only when it, the viewport or the kind of vertices changed.
    ApplyTransforms(rhw, appliedRhw_ != static_cast<int>(rhw) || (dirty_ & (DirtyProjection | DirtyViewport)));
    appliedRhw_ = rhw;
    // A screen-space draw uses none of these matrices, so their bits remain set for later.
    if (!rhw) handled |= DirtyWorld | DirtyView | DirtyProjection;
  }
  // Screen-space vertices come lit: Direct3D never lights them.
  SetEnabled(GL_LIGHTING, lit);
  if (lit) {
    // DirtyRender counts too, since the specular switch and the colour sources are render states.
    // A change in whether vertices carry a diffuse colour matters because it decides if colour
    // material can be used.
    if ((dirty_ & (DirtyMaterial | DirtyRender)) || !materialApplied_ || appliedHasDiffuse_ != hasDiffuse) {
      ApplyMaterial(hasDiffuse);
      materialApplied_ = true;
      appliedHasDiffuse_ = hasDiffuse;
    }
    handled |= DirtyMaterial;
  } else if (materialApplied_) {
    // With colour material on, unlit vertex colours would overwrite the material.
    glDisable(GL_COLOR_MATERIAL);
    materialApplied_ = false;
  }
  bool texturesChanged = false;
  // A texture's contents can change, or its GL object go, while the stage still points to the same
  // texture. The textures are therefore checked themselves; the first one needing work ends the
  // search.
  for (uint32_t s = 0; s < units_ && !texturesChanged; ++s)
    texturesChanged = textures_[s] && (textures_[s]->Dirty || !textures_[s]->BackendName);
  if (texturesChanged || fvf_ != appliedFvf_ || (dirty_ & (DirtyStages | DirtyTextures | DirtyTexMatrix))) {
    ApplyStages(fvf_);
    appliedFvf_ = fvf_;
  }
  handled |= DirtyStages | DirtyTextures | DirtyTexMatrix;
  dirty_ &= ~handled;
  SetupArrays(call, rhw);

  GLenum mode = PrimitiveMode(call.type);
  // Indexed draws state their count; for the others it follows from the primitive type and number.
  GLsizei count = static_cast<GLsizei>(call.indices ? call.indexCount : VertexCountOf(call.type, call.primCount));
  if (!call.indices) {
    glDrawArrays(mode, 0, count);
  } else {
    GLenum type = call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (call.indexBuffer) {
      auto* ib = const_cast<IndexBuffer*>(call.indexBuffer);
      if (!ib->BackendName) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        ib->BackendName = name;
        ib->Dirty = true;
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->BackendName);
      if (ib->Dirty) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, ib->Size(), ib->Data(),
                     (ib->Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        ib->Dirty = false;
      }
      // With an element buffer bound, GL takes the pointer argument as a byte offset into it.
      glDrawElements(mode, count, type, reinterpret_cast<const void*>(static_cast<uintptr_t>(call.indexOffset)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
      // With a buffer bound, GL would read the address as an offset, so client indices need
      // binding 0.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
      glDrawElements(mode, count, type, call.indices);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return S_OK;
}

}  // namespace

// Gives the limits even before a device exists, by making a small hidden window and a context for
// as long as the query takes. If that fails, the result has valid unset.
GlLimits QueryGlLimits() {
  GlLimits& l = CachedLimits();
  if (l.valid) return l;
  static bool probed = false;
  // A failed EnsureVideo does not count as a probe and is tried again at the next call. Once a
  // window has been attempted it is not repeated, whatever came of it.
  if (probed || !EnsureVideo()) return l;
  probed = true;
  // SDL makes a new context current when creating it, so the caller's context and window are saved
  // here and put back at the end.
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return l;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (c) {
    l = ReadLimits();
    // The context goes before the window it was made for.
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
  if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
  return l;
}

// out is written only on success. On failure the last reference is dropped on return, and the
// destructor releases whatever Init had made.
Result CreateGlDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, DevicePtr* out) {
  auto dev = std::make_shared<GlDevice>(window, caps, params);
  Result r = dev->Init();
  if (r != S_OK) return r;
  *out = dev;
  return S_OK;
}

// Returns false, leaving pixels untouched, for a device that is not a GL one.
bool ReadBackBuffer(Device& device, std::vector<uint32_t>& pixels) {
  auto* gl = dynamic_cast<GlDevice*>(&device);
  return gl && gl->ReadPixels(pixels);
}

}  // namespace plat
