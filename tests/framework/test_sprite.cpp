// Sprites: the quads of the six draw operations, batching, the device states saved and
// restored around a group of draws, and the engine's ownership of sprites and font.
// The allocation counter below replaces operator new with malloc and free; GCC's
// inliner cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "framework/kx_engine.h"
#include "framework/u_font.h"
#include "framework/u_surface.h"
#include "support/sprite_support.h"

using namespace plat;
using spritetest::CaptureDevice;
using spritetest::CapturedDraw;
using spritetest::MakeRecord;

// Counts allocations, to show that drawing allocates nothing.
namespace {
// Atomic because the replaced operator serves the whole program, so any thread may raise the
// count.
std::atomic<long> g_allocations{0};
}
// Asks malloc for at least one byte, since malloc(0) may return null and that would look like
// exhausted memory. On real failure it throws, as callers of operator new expect.
void* operator new(size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form has to be replaced along with the plain one, because the compiler may call either
// for memory that came from malloc above.
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// x and y are screen pixels; u and v are fractions of the texture, 0 to 1.
struct Corner {
  float x, y, u, v;
};

// The four corners of quad q of a draw (top-left, top-right, bottom-left, bottom-right
// of the source), in screen pixels with the half-pixel shift taken back.
std::vector<Corner> QuadCorners(const CapturedDraw& d, size_t q = 0) {
  // Indices per quad: 0 1 2 2 1 3.
  const SpriteVertex* v = &d.vertices[q * 6];
  std::vector<Corner> out;
  // The six vertices follow the indices 0 1 2 2 1 3, so positions 0, 1, 2 and 5 are the four
  // different corners, and 3 and 4 repeat corners 2 and 1. Adding 0.5 undoes the shift: a vertex
  // at 99.5 reads as 100. The draw must hold at least q + 1 quads.
  for (const SpriteVertex* p : {&v[0], &v[1], &v[2], &v[5]}) out.push_back({p->x + 0.5f, p->y + 0.5f, p->u, p->v});
  return out;
}

void ExpectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want, const std::string& what) {
  // Ends this helper on a size mismatch, before the loop would index past the shorter list; the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " corner " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " corner " << i;
    EXPECT_NEAR(got[i].u, want[i].u, 1e-5) << what << " corner " << i;
    EXPECT_NEAR(got[i].v, want[i].v, 1e-5) << what << " corner " << i;
  }
}

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sprites.Attach(dev);
    ASSERT_TRUE(sprites.Sprite);
    // The size matters for the expected numbers: u is x / 40 and v is y / 20.
    tex = MakeRecord(*dev, 40, 20);
  }
  // Runs draw between BeginDraw and EndDraw and returns the one draw it made.
  CapturedDraw One(const std::function<void()>& draw) {
    dev->draws.clear();
    sprites.BeginDraw();
    draw();
    // The quads are collected until EndDraw, so the captured draw can be read after it and not
    // before.
    sprites.EndDraw();
    // An EXPECT, because fatal assertions need a function that returns void. With no draw
    // captured, the next line returns an empty record and does not index the empty vector.
    EXPECT_EQ(dev->draws.size(), 1u);
    return dev->draws.empty() ? CapturedDraw{} : dev->draws[0];
  }
  // Declared ahead of the engine, so the engine is destroyed first.
  std::shared_ptr<CaptureDevice> dev = std::make_shared<CaptureDevice>();
  TKXSpriteEngine sprites;
  TKXTexture tex;
};

}  // namespace

TEST_F(SpriteTest, DrawOperationsPlaceTheirQuads) {
  // In the 40 x 20 texture this gives u from 10 / 40 = 0.25 to 30 / 40 = 0.75 and v from 4 / 20 =
  // 0.2 to 14 / 20 = 0.7.
  const RECT part{10, 4, 30, 14};  // 20 x 10 texels
  struct Case {
    const char* name;
    std::function<void()> draw;
    // Listed by source corner, not by place on the screen. In the half turn the centre (30, 20)
    // counts in scaled pixels from the position (5, 6), so the part turns about (35, 26): its
    // top-left source corner moves from (5, 6) to (65, 46), and that comes first.
    std::vector<Corner> want;
  };
  const std::vector<Case> cases = {
      {"Draw", [&] { sprites.Draw(100, 50, tex, 0xFFFFFFFF); },
       {{100, 50, 0, 0}, {140, 50, 1, 0}, {100, 70, 0, 1}, {140, 70, 1, 1}}},
      {"DrawScaled factor", [&] { sprites.DrawScaled(100, 50, 2, 0.5f, tex, true, 0xFFFFFFFF); },
       {{100, 50, 0, 0}, {180, 50, 1, 0}, {100, 60, 0, 1}, {180, 60, 1, 1}}},
      {"DrawScaled size", [&] { sprites.DrawScaled(100, 50, 80, 10, tex, false, 0xFFFFFFFF); },
       {{100, 50, 0, 0}, {180, 50, 1, 0}, {100, 60, 0, 1}, {180, 60, 1, 1}}},
      {"DrawPart", [&] { sprites.DrawPart(5, 6, part, tex, 0xFFFFFFFF); },
       {{5, 6, 0.25f, 0.2f}, {25, 6, 0.75f, 0.2f}, {5, 16, 0.25f, 0.7f}, {25, 16, 0.75f, 0.7f}}},
      {"DrawPartScaled size divides by the rectangle",
       [&] { sprites.DrawPartScaled(5, 6, 60, 40, part, tex, false, 0xFFFFFFFF); },
       {{5, 6, 0.25f, 0.2f}, {65, 6, 0.75f, 0.2f}, {5, 46, 0.25f, 0.7f}, {65, 46, 0.75f, 0.7f}}},
      {"DrawPartScaled factor", [&] { sprites.DrawPartScaled(5, 6, 3, 4, part, tex, true, 0xFFFFFFFF); },
       {{5, 6, 0.25f, 0.2f}, {65, 6, 0.75f, 0.2f}, {5, 46, 0.25f, 0.7f}, {65, 46, 0.75f, 0.7f}}},
      {"DrawPartRotated angle 0 is DrawPartScaled",
       [&] { sprites.DrawPartRotated(5, 6, 3, 4, part, tex, 0, 7, 9, true, 0xFFFFFFFF); },
       {{5, 6, 0.25f, 0.2f}, {65, 6, 0.75f, 0.2f}, {5, 46, 0.25f, 0.7f}, {65, 46, 0.75f, 0.7f}}},
      // 180 degrees about the centre of the scaled 60 x 40 part: it turns in place.
      {"DrawPartRotated half turn about the centre",
       [&] { sprites.DrawPartRotated(5, 6, 3, 4, part, tex, 180, 30, 20, true, 0xFFFFFFFF); },
       {{65, 46, 0.25f, 0.2f}, {5, 46, 0.75f, 0.2f}, {65, 6, 0.25f, 0.7f}, {5, 6, 0.75f, 0.7f}}},
      {"DrawPartRotatedFactor multiplies the scale",
       [&] { sprites.DrawPartRotatedFactor(5, 6, 30, 20, part, tex, 0, 0, 0, 2, 12345, false, 0xFFFFFFFF); },
       {{5, 6, 0.25f, 0.2f}, {65, 6, 0.75f, 0.2f}, {5, 46, 0.25f, 0.7f}, {65, 46, 0.75f, 0.7f}}},
  };
  // Each case runs in its own group. In the last one 30 x 20 times the factor 2 gives the same 60
  // x 40 as the scales 3 and 4 on a 20 x 10 part, and the argument 12345 leaves no trace in the
  // quad.
  for (const Case& c : cases) ExpectCorners(QuadCorners(One(c.draw)), c.want, c.name);
}

TEST_F(SpriteTest, SizeModeAtTwiceTheWidthEqualsFactorTwo) {
  // Size mode takes pixels: 2 * 40 = 80 wide and 3 * 20 = 60 high, which the factors 2 and 3 must
  // reproduce vertex by vertex.
  CapturedDraw size = One([&] { sprites.DrawScaled(33, 44, 2.0f * tex.Width, 3.0f * tex.Height, tex, false, 0x80FF0000); });
  CapturedDraw factor = One([&] { sprites.DrawScaled(33, 44, 2, 3, tex, true, 0x80FF0000); });
  ASSERT_EQ(size.vertices.size(), factor.vertices.size());
  for (size_t i = 0; i < size.vertices.size(); ++i) {
    EXPECT_FLOAT_EQ(size.vertices[i].x, factor.vertices[i].x);
    EXPECT_FLOAT_EQ(size.vertices[i].y, factor.vertices[i].y);
    EXPECT_EQ(size.vertices[i].color, 0x80FF0000u);
  }
  auto c = QuadCorners(size);
  // Opposite corners are subtracted, so position and half-pixel shift cancel and the bare size
  // remains.
  EXPECT_FLOAT_EQ(c[3].x - c[0].x, 80);
  EXPECT_FLOAT_EQ(c[3].y - c[0].y, 60);
}

TEST_F(SpriteTest, PositiveAnglesTurnThePartClockwise) {
  // A square part turned by 90 about its centre: its top-left corner goes to the top
  // right, its top-right corner to the bottom right.
  const RECT part{0, 0, 20, 20};
  // The centre on the screen is (110, 110). The top-left corner lies at (-10, -10) from it; a
  // clockwise quarter turn with y pointing down makes that (10, -10), which is (120, 100).
  auto c = QuadCorners(One([&] { sprites.DrawPartRotated(100, 100, 1, 1, part, tex, 90, 10, 10, true, 0xFFFFFFFF); }));
  EXPECT_NEAR(c[0].x, 120, 1e-3);
  EXPECT_NEAR(c[0].y, 100, 1e-3);
  EXPECT_NEAR(c[1].x, 120, 1e-3);
  EXPECT_NEAR(c[1].y, 120, 1e-3);
  EXPECT_NEAR(c[2].x, 100, 1e-3);
  EXPECT_NEAR(c[2].y, 100, 1e-3);
  // And the layer's own rule: a positive sprite rotation turns counter-clockwise.
  dev->draws.clear();
  SpritePtr raw = sprites.Sprite;
  D3DXVECTOR2 centre{10, 10}, at{100, 100};
  // Called on the sprite itself with the same part, centre and position, but the angle is in
  // radians here and turns the other way: the top-left corner goes to (100, 120). The engine
  // therefore has to convert degrees and change the sign.
  raw->Draw(tex.Texture, &part, nullptr, &centre, D3DX_PI / 2, &at, 0xFFFFFFFF);
  auto ccw = QuadCorners(dev->draws.at(0));
  EXPECT_NEAR(ccw[0].x, 100, 1e-3);
  EXPECT_NEAR(ccw[0].y, 120, 1e-3);
}

TEST_F(SpriteTest, NothingIsDrawnWithoutTextureSpriteOrSize) {
  // Has a size but no texture; the copy below has a texture but a width of 0, from which size mode
  // could get no scale for 100 pixels.
  TKXTexture empty;
  empty.Width = 10;
  empty.Height = 10;
  TKXTexture zeroSize = tex;
  zeroSize.Width = 0;
  // Left equals right, so the part is 0 wide and 4 high.
  const RECT flat{5, 5, 5, 9};
  dev->draws.clear();
  sprites.BeginDraw();
  sprites.Draw(0, 0, empty, 0xFFFFFFFF);
  sprites.DrawScaled(0, 0, 100, 100, empty, false, 0xFFFFFFFF);
  sprites.DrawScaled(0, 0, 100, 100, zeroSize, false, 0xFFFFFFFF);
  sprites.DrawPartScaled(0, 0, 100, 100, flat, tex, false, 0xFFFFFFFF);
  sprites.EndDraw();
  EXPECT_TRUE(dev->draws.empty());

  // A texture of another device is refused.
  auto other = std::make_shared<CaptureDevice>();
  TKXTexture foreign = MakeRecord(*other, 8, 8);
  // Made outside a group, where an accepted draw reaches the device at once. The empty list
  // therefore means refusal, not a quad still waiting in the batch.
  sprites.Draw(0, 0, foreign, 0xFFFFFFFF);
  EXPECT_TRUE(dev->draws.empty());

  // Never attached, so it has no sprite; each call, BeginDraw and EndDraw included, has to return
  // without doing anything.
  TKXSpriteEngine detached;
  detached.BeginDraw();
  detached.Draw(0, 0, tex, 0xFFFFFFFF);
  detached.DrawPartRotatedFactor(0, 0, 1, 1, flat, tex, 45, 0, 0, 1, 0, true, 0xFFFFFFFF);
  detached.EndDraw();
  EXPECT_TRUE(dev->draws.empty());
}

TEST_F(SpriteTest, DrawsAreBatchedPerTextureInOrderWithoutAllocating) {
  TKXTexture second = MakeRecord(*dev, 8, 8);
  dev->draws.clear();
  sprites.BeginDraw();
  for (int i = 0; i < 10; ++i) sprites.Draw(static_cast<uint16_t>(i), 0, tex, 0xFFFFFFFF);
  sprites.Draw(0, 0, second, 0xFFFFFFFF);
  sprites.Draw(1, 0, second, 0xFFFFFFFF);
  // Back to the first texture, which makes a third draw. Joining it to the first would put this
  // quad below those of the second texture.
  sprites.Draw(2, 0, tex, 0xFFFFFFFF);
  sprites.EndDraw();
  ASSERT_EQ(dev->draws.size(), 3u);
  // Six vertices per quad: ten quads give 60, and the two with the second texture give 12.
  EXPECT_EQ(dev->draws[0].vertices.size(), 60u);
  EXPECT_EQ(dev->draws[0].texture, tex.Texture.get());
  EXPECT_EQ(dev->draws[1].vertices.size(), 12u);
  EXPECT_EQ(dev->draws[1].texture, second.Texture.get());
  EXPECT_EQ(dev->draws[2].texture, tex.Texture.get());
  EXPECT_NEAR(QuadCorners(dev->draws[0], 9)[0].x, 9, 1e-4) << "quads keep their order";

  // A full batch is drawn and the next one begins.
  dev->draws.clear();
  sprites.BeginDraw();
  // Three quads more than one batch holds: the first draw takes the full batch and the second has
  // 3 * 6 = 18 vertices.
  for (uint32_t i = 0; i < Sprite::kBatchQuads + 3; ++i) sprites.Draw(0, 0, tex, 0xFFFFFFFF);
  sprites.EndDraw();
  ASSERT_EQ(dev->draws.size(), 2u);
  EXPECT_EQ(dev->draws[1].vertices.size(), 18u);

  // Draws between BeginDraw and EndDraw allocate nothing.
  const RECT part{1, 1, 9, 9};
  sprites.BeginDraw();
  // Read after BeginDraw and again before EndDraw, so what opening and flushing a group allocate
  // stays out of the difference.
  long before = g_allocations.load();
  // Makes 200 quads with one texture, so no texture change forces a flush; the number has to fit
  // into kBatchQuads. The angle starts at 0, which covers the unrotated case as well.
  for (int i = 0; i < 100; ++i) {  // within one batch: flushing is the device's business
    sprites.DrawPartRotated(10, 10, 2, 2, part, tex, static_cast<float>(i), 4, 4, true, 0xFFFFFFFF);
    sprites.DrawScaled(5, 5, 30, 30, tex, false, 0x80FFFFFF);
  }
  long during = g_allocations.load() - before;
  sprites.EndDraw();
  EXPECT_EQ(during, 0);
}

TEST_F(SpriteTest, BeginSavesAndEndRestoresTheDeviceStates) {
  VertexBufferPtr vb;
  IndexBufferPtr ib;
  ASSERT_EQ(dev->CreateVertexBuffer(112, 0, 0x152, D3DPOOL_MANAGED, &vb), S_OK);
  ASSERT_EQ(dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
  TKXTexture bound = MakeRecord(*dev, 4, 4);
  // The values set here differ from those the sprite draws with, for example culling CCW against
  // NONE, so a state that is not put back shows up below.
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHASAT);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  dev->SetRenderState(D3DRS_LIGHTING, 1);
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev->SetTexture(0, bound.Texture);
  dev->SetVertexShader(0x152);
  dev->SetStreamSource(0, vb, 36);
  // A base index other than 0, so that losing it on restore would be noticed.
  dev->SetIndices(ib, 4);

  // Once within a group and once as a single draw, which has to save and restore by itself. The
  // states are set one time before the loop, so the second pass also relies on the first having
  // restored them.
  for (bool insideBegin : {true, false}) {
    dev->draws.clear();
    if (insideBegin) sprites.BeginDraw();
    sprites.Draw(3, 4, tex, 0xFFFFFFFF);
    if (insideBegin) sprites.EndDraw();
    ASSERT_EQ(dev->draws.size(), 1u);
    // Holds the states as they were at the moment of the draw; the device itself is back to the
    // old ones by now.
    const CapturedDraw& d = dev->draws[0];
    EXPECT_EQ(d.fvf, 0x144u);
    EXPECT_EQ(d.alphaBlend, 1u);
    EXPECT_EQ(d.srcBlend, static_cast<uint32_t>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(d.destBlend, static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(d.zEnable, static_cast<uint32_t>(D3DZB_FALSE));
    EXPECT_EQ(d.cull, static_cast<uint32_t>(D3DCULL_NONE));
    EXPECT_EQ(d.texTransformFlags, static_cast<uint32_t>(D3DTTFF_DISABLE)) << "atlas cells do not move sprites";
    EXPECT_EQ(d.colorOp, static_cast<uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(d.texture, tex.Texture.get());

    auto rs = [&](D3DRENDERSTATETYPE s) {
      uint32_t v = 0;
      dev->GetRenderState(s, &v);
      return v;
    };
    auto ts = [&](uint32_t stage, D3DTEXTURESTAGESTATETYPE s) {
      uint32_t v = 0;
      dev->GetTextureStageState(stage, s, &v);
      return v;
    };
    EXPECT_EQ(rs(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(rs(D3DRS_SRCBLEND), static_cast<uint32_t>(D3DBLEND_SRCALPHASAT));
    EXPECT_EQ(rs(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(rs(D3DRS_ZENABLE), static_cast<uint32_t>(D3DZB_TRUE));
    EXPECT_EQ(rs(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_CCW));
    EXPECT_EQ(rs(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(ts(0, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<uint32_t>(D3DTTFF_COUNT2));
    EXPECT_EQ(ts(0, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_MODULATE2X));
    EXPECT_EQ(ts(1, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_MODULATE));
    TexturePtr t;
    dev->GetTexture(0, &t);
    // Compares the pointers: the same texture object has to be bound again, not an equal one.
    EXPECT_EQ(t, bound.Texture);
    EXPECT_EQ(dev->GetVertexShader(), 0x152u);
    VertexBufferPtr s;
    uint32_t stride = 0;
    dev->GetStreamSource(0, &s, &stride);
    EXPECT_EQ(s, vb);
    EXPECT_EQ(stride, 36u);
    IndexBufferPtr i;
    uint32_t base = 0;
    dev->GetIndices(&i, &base);
    EXPECT_EQ(i, ib);
    EXPECT_EQ(base, 4u);
  }
}

TEST(SpriteEngineWiring, TheEngineOwnsSpritesAndFontWithTheDevice) {
  auto dev = std::make_shared<CaptureDevice>();
  TKXEngine engine;
  // Device and PresentParams have to be in place before DoDeviceCreated, which builds the sprite
  // engine and the font on them.
  engine.Device = dev;
  engine.PresentParams = spritetest::WindowedParams(640, 480);
  ASSERT_EQ(engine.DoDeviceCreated(), S_OK);
  ASSERT_NE(engine.SpriteEngine, nullptr);
  ASSERT_NE(engine.Font, nullptr);
  EXPECT_TRUE(engine.SpriteEngine->Sprite);
  EXPECT_EQ(engine.SpriteEngine->Device, engine.Device);
  EXPECT_TRUE(engine.Font->D3DXFont);
  EXPECT_EQ(engine.DoDeviceReset(), S_OK);

  // A group of draws cut short by a lost device leaves no Begin open.
  TKXTexture tex = MakeRecord(*dev, 4, 4);
  // Deliberately left without EndDraw. DoDeviceLost has to close the group, or the sprite would
  // still be inside it after the reset.
  engine.SpriteEngine->BeginDraw();
  engine.SpriteEngine->Draw(0, 0, tex, 0xFFFFFFFF);
  EXPECT_EQ(engine.DoDeviceLost(), S_OK);
  EXPECT_FALSE(engine.SpriteEngine->Sprite->InBegin());
  EXPECT_EQ(engine.DoDeviceReset(), S_OK);

  EXPECT_EQ(engine.DoDeviceDestroyed(), S_OK);
  EXPECT_EQ(engine.SpriteEngine, nullptr);
  EXPECT_EQ(engine.Font, nullptr);
  // A sprite engine, font or sprite that survived with a reference to the device would raise the
  // count. tex is still alive at this point, so it holds none.
  EXPECT_EQ(dev.use_count(), 2) << "only the test and the engine hold the device";
  engine.Device = nullptr;
}
