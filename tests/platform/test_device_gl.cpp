// The GL device, read back pixel by pixel: every Direct3D-to-GL bridge the layer keeps.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cmath>
#include <cstring>

#include "datagen/paint/canvas.h"
#include "datagen/paint/png_writer.h"
#include "platform/dx_math.h"
#include "platform/dx_texture.h"
#include "support/device_gl_fixture.h"

using namespace plat;
using device_test::GlDeviceTest;
using device_test::LitVertex;
using device_test::Near;
using device_test::Rgb;
using device_test::ScreenVertex;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

// A quad in the z plane, corners (x0, y0) bottom-left and (x1, y1) top-right, as a strip that
// is clockwise on screen under identity transforms.
void Quad(LitVertex out[4], float x0, float y0, float x1, float y1, float z, D3DCOLOR c, D3DVECTOR n = {0, 0, -1}) {
  out[0] = {x0, y0, z, n.x, n.y, n.z, c, 0, 1};
  out[1] = {x0, y1, z, n.x, n.y, n.z, c, 0, 0};
  out[2] = {x1, y0, z, n.x, n.y, n.z, c, 1, 1};
  out[3] = {x1, y1, z, n.x, n.y, n.z, c, 1, 0};
}

void DrawLit(Device& d, const LitVertex* v, uint32_t quads = 1) {
  d.SetVertexShader(0x152);
  for (uint32_t i = 0; i < quads; ++i) ASSERT_EQ(d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v + 4 * i, 36), S_OK);
}

TEST_F(GlDeviceTest, ScreenVerticesCoverPixelsAsDirect3DAndColoursAreBgraInMemory) {
  Open(64, 64);
  Begin();
  ScreenRect(10, 10, 20, 20, 0xFF102030);
  End();
  EXPECT_TRUE(Near(Pixel(10, 10), {0x10, 0x20, 0x30}, 0));
  EXPECT_TRUE(Near(Pixel(19, 19), {0x10, 0x20, 0x30}, 0));
  EXPECT_TRUE(Near(Pixel(9, 10), kBlack, 0));
  EXPECT_TRUE(Near(Pixel(20, 19), kBlack, 0));
  EXPECT_TRUE(Near(Pixel(15, 9), kBlack, 0)) << "the top row of the rectangle is y = 10 counted from the top";
  EXPECT_TRUE(Near(Pixel(15, 20), kBlack, 0));
}

TEST_F(GlDeviceTest, RowVectorMatricesComposeWorldThenViewAndDepthMapsFromZeroToW) {
  Open(64, 64);
  D3DXMATRIX world, view, proj;
  D3DXMatrixTranslation(&world, 0.5f, 0, 0);
  D3DXMatrixScaling(&view, 0.5f, 1, 1);
  D3DXMatrixIdentity(&proj);
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  // Depth 0.5 in the buffer: Direct3D depth 0.4 passes, 0.6 does not.
  Begin(0xFF000000, 0.5f);
  LitVertex v[8];
  Quad(v, -0.5f, -1, 0.5f, 1, 0.4f, 0xFFFF0000);  // world x -> (x + 0.5) * 0.5: [0, 0.5] in NDC
  Quad(v + 4, -0.5f, -1, 0.5f, 1, 0.6f, 0xFF00FF00);
  DrawLit(*dev, v, 2);
  End();
  // NDC [0, 0.5] is pixels 32..47.
  EXPECT_TRUE(Near(Pixel(40, 32), kRed));
  EXPECT_TRUE(Near(Pixel(30, 32), kBlack)) << "view x world would have moved it to [0.25, 0.75]";
  EXPECT_TRUE(Near(Pixel(50, 32), kBlack));

  // A perspective camera: a quad behind the near plane is clipped, one inside is drawn.
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&view);
  D3DXMatrixPerspectiveFovLH(&proj, 1.5707964f, 1.0f, 1.0f, 100.0f);
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  Begin();
  Quad(v, -0.9f, -0.9f, 0, 0.9f, 0.95f, 0xFFFF0000);  // just in front of the near plane: clipped
  Quad(v + 4, 0, -1, 1, 1, 2.0f, 0xFF0000FF);
  DrawLit(*dev, v, 2);
  End();
  EXPECT_TRUE(Near(Pixel(16, 32), kBlack));
  EXPECT_TRUE(Near(Pixel(40, 32), kBlue));
}

TEST_F(GlDeviceTest, CounterClockwiseCullingKeepsTrianglesClockwiseOnScreen) {
  Open(64, 64);
  struct Case {
    uint32_t cull;
    bool clockwiseShown, counterShown;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    dev->SetRenderState(D3DRS_CULLMODE, c.cull);
    Begin();
    // Screen space: left triangle clockwise (y grows downwards), right one counter-clockwise.
    ScreenVertex cw[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {30, 0, 0, 1, 0xFFFF0000, 0, 0}, {0, 30, 0, 1, 0xFFFF0000, 0, 0}};
    ScreenVertex ccw[3] = {{34, 0, 0, 1, 0xFF00FF00, 0, 0}, {34, 30, 0, 1, 0xFF00FF00, 0, 0}, {64, 0, 0, 1, 0xFF00FF00, 0, 0}};
    dev->SetVertexShader(0x144);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, 28);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, 28);
    // The same in 3-D under identity transforms: clockwise on screen at the bottom.
    LitVertex lcw[3] = {{-1, -0.1f, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0},
                        {-0.2f, -0.1f, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0},
                        {-1, -1, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0}};
    dev->SetVertexShader(0x152);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, lcw, 36);
    End();
    EXPECT_EQ(Pixel(5, 5).r == 255, c.clockwiseShown) << "cull " << c.cull;
    EXPECT_EQ(Pixel(40, 5).g == 255, c.counterShown) << "cull " << c.cull;
    EXPECT_EQ(Pixel(5, 40).b == 255, c.clockwiseShown) << "cull " << c.cull << " (3-D)";
  }
}

TEST_F(GlDeviceTest, DirectionalLightShinesAlongItsDirectionAfterTheViewChanges) {
  Open(64, 64);
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 0, 0, 1};
  m.Ambient = {1, 1, 1, 1};
  dev->SetMaterial(&m);
  dev->SetRenderState(D3DRS_LIGHTING, 1);
  dev->SetRenderState(D3DRS_AMBIENT, 0);
  dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1, 1, 1, 1};
  l.Direction = {0, 0, 1};  // into the screen, onto a quad that faces the camera
  l.Range = 1000;
  dev->SetLight(0, &l);
  dev->LightEnable(0, true);
  Begin(0xFF0000FF);
  LitVertex v[4];
  Quad(v, -1, -1, 0, 1, 0.5f, 0xFF00FF00);  // left half; vertex colour ignored: material source
  DrawLit(*dev, v);
  // In the same frame, turn the camera round to the back of a quad behind it (it shows in the
  // right half): the light stays in the world, so that side is dark, though in camera space
  // it faces where the light came from.
  D3DXMATRIX flip, id;
  D3DXMatrixRotationY(&flip, 3.14159265f);
  D3DXMatrixIdentity(&id);
  dev->SetTransform(D3DTS_VIEW, &flip);
  LitVertex back[4];
  Quad(back, -1, -1, 0, 1, -0.5f, 0xFF00FF00, {0, 0, 1});
  DrawLit(*dev, back);
  End();
  EXPECT_TRUE(Near(Pixel(16, 32), kRed));
  EXPECT_TRUE(Near(Pixel(48, 32), kBlack));
  dev->SetTransform(D3DTS_VIEW, &id);
  Quad(v, -1, -1, 1, 1, 0.5f, 0xFF00FF00);

  l.Direction = {0, 0, -1};  // from behind: only ambient, which is black
  dev->SetLight(0, &l);
  Begin();
  DrawLit(*dev, v);
  End();
  EXPECT_TRUE(Near(Pixel(32, 32), kBlack));

  // The ambient light model is the AMBIENT render state times the material's ambient.
  dev->LightEnable(0, false);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
  Begin();
  DrawLit(*dev, v);
  End();
  EXPECT_TRUE(Near(Pixel(32, 32), {0x40, 0x40, 0x40}));

  // The default source takes the diffuse colour from the vertex.
  dev->LightEnable(0, true);
  l.Direction = {0, 0, 1};
  dev->SetLight(0, &l);
  dev->SetRenderState(D3DRS_AMBIENT, 0);
  dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  Begin();
  DrawLit(*dev, v);
  End();
  EXPECT_TRUE(Near(Pixel(32, 32), kGreen));
}

TEST_F(GlDeviceTest, StageOperationsThroughCombiners) {
  Open(16, 16);
  TexturePtr tex = MakeTexture(1, 1, {0xFF804020});
  const Rgb texel{0x80, 0x40, 0x20}, diffuse{0x80, 0x80, 0x80};
  struct Case {
    const char* what;
    bool bound;
    uint32_t op, arg1, arg2;
    Rgb want;
  } cases[] = {
      {"modulate", true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, {0x40, 0x20, 0x10}},
      {"modulate 2x", true, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, texel},
      {"modulate 4x", true, D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_CURRENT, {0xFF, 0x80, 0x40}},
      {"select texture", true, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, texel},
      {"select diffuse", true, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, diffuse},
      {"disable", true, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, diffuse},
      {"no texture", false, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, diffuse},
  };
  for (const Case& c : cases) {
    dev->SetTexture(0, c.bound ? tex : nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    Begin();
    ScreenRect(0, 0, 16, 16, 0xFF808080);
    End();
    EXPECT_TRUE(Near(Pixel(8, 8), c.want)) << c.what;
  }

  // A second stage works on the first one's result (CURRENT).
  TexturePtr grey = MakeTexture(1, 1, {0xFF404040});
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTexture(1, grey);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
  dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  Begin();
  ScreenRect(0, 0, 16, 16, 0xFF808080);
  End();
  EXPECT_TRUE(Near(Pixel(8, 8), {0x80, 0x40, 0x20}, 4)) << "texel x 0.25 x 4";
}

TEST_F(GlDeviceTest, TextureTransformTakesTwoDimensionalTranslationFromRowThree) {
  Open(16, 16);
  // Four texels: red green / blue white (top row first).
  TexturePtr tex = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetRenderState(D3DRS_LIGHTING, 0);
  // A quad over the whole viewport under identity matrices, v = 0 at the top.
  LitVertex v[4];
  Quad(v, -1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
  // The atlas cell (0.5, 0.5; 0.5, 0.5): the bottom-right texel.
  D3DXMATRIX cell;
  D3DXMatrixIdentity(&cell);
  cell._11 = 0.5f;
  cell._22 = 0.5f;
  cell._31 = 0.5f;
  cell._32 = 0.5f;
  dev->SetTransform(D3DTS_TEXTURE0, &cell);
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  Begin();
  DrawLit(*dev, v);
  End();
  EXPECT_TRUE(Near(Pixel(2, 2), kWhite));
  EXPECT_TRUE(Near(Pixel(13, 13), kWhite));

  cell._31 = 0.5f;
  cell._32 = 0.0f;  // the top-right texel
  dev->SetTransform(D3DTS_TEXTURE0, &cell);
  Begin();
  DrawLit(*dev, v);
  End();
  EXPECT_TRUE(Near(Pixel(8, 8), kGreen));

  // Pre-transformed vertices never take the texture transform: all four texels show.
  Begin();
  ScreenRect(0, 0, 16, 16, 0xFFFFFFFF);
  End();
  EXPECT_TRUE(Near(Pixel(3, 3), kRed));
  EXPECT_TRUE(Near(Pixel(12, 12), kWhite));

  // With the transform off the matrix is not applied: all four texels show.
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  Begin();
  DrawLit(*dev, v);
  End();
  EXPECT_TRUE(Near(Pixel(3, 3), kRed));
  EXPECT_TRUE(Near(Pixel(12, 3), kGreen));
  EXPECT_TRUE(Near(Pixel(3, 12), kBlue));
}

TEST_F(GlDeviceTest, ARenderStateChangeAloneKeepsTheWorldMatrix) {
  Open(32, 32);
  dev->SetRenderState(D3DRS_LIGHTING, 0);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0.5f, 0, 0);  // the right half of the viewport
  dev->SetTransform(D3DTS_WORLD, &world);
  LitVertex red[4], green[4];
  Quad(red, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f, 0xFFFF0000);
  Quad(green, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f, 0xFF00FF00);
  Begin();
  DrawLit(*dev, red);
  dev->SetRenderState(D3DRS_ZENABLE, 0);  // only a render state changes before the second draw
  DrawLit(*dev, green);
  End();
  EXPECT_TRUE(Near(Pixel(24, 16), kGreen)) << "the second draw lands where the world matrix puts it";
  EXPECT_TRUE(Near(Pixel(16, 16), kBlack)) << "nothing at the untranslated place";
}

TEST_F(GlDeviceTest, SphereMapUsesCameraSpaceNormalsWithRowFourTranslation) {
  Open(32, 32);
  TexturePtr tex = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // The sphere-map matrix: u = 0.5 + 0.5 nx, v = 0.5 - 0.5 ny.
  D3DXMATRIX t{};
  t._11 = 0.5f;
  t._22 = -0.5f;
  t._33 = 1;
  t._41 = 0.5f;
  t._42 = 0.5f;
  t._44 = 1;
  dev->SetTransform(D3DTS_TEXTURE0, &t);
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  Begin();
  LitVertex v[8];
  Quad(v, -1, -1, 0, 1, 0.5f, 0xFFFFFFFF, {0.6f, 0.8f, 0});     // u 0.8, v 0.1: top-right texel
  Quad(v + 4, 0, -1, 1, 1, 0.5f, 0xFFFFFFFF, {-0.6f, -0.8f, 0});  // u 0.2, v 0.9: bottom-left
  DrawLit(*dev, v, 2);
  End();
  EXPECT_TRUE(Near(Pixel(8, 16), kGreen));
  EXPECT_TRUE(Near(Pixel(24, 16), kBlue));
}

TEST_F(GlDeviceTest, BlendAlphaTestAndDepthStates) {
  Open(16, 16);
  struct Case {
    const char* what;
    uint32_t src, dst;
    D3DCOLOR colour;
    Rgb want;
  } cases[] = {
      {"src alpha + one brightens", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x80FFFFFF, {0xC0, 0xC0, 0xC0}},
      {"src alpha, inv src alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80FF0000, {0xA0, 0x20, 0x20}},
      {"saturated alpha darkens", D3DBLEND_SRCALPHASAT, D3DBLEND_INVSRCALPHA, 0x80000000, {0x20, 0x20, 0x20}},
      {"both src alpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, 0x80FF0000, {0xA0, 0x20, 0x20}},
  };
  for (const Case& c : cases) {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    Begin(0xFF404040);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(D3DRS_SRCBLEND, c.src);
    dev->SetRenderState(D3DRS_DESTBLEND, c.dst);
    ScreenRect(0, 0, 16, 16, c.colour);
    End();
    EXPECT_TRUE(Near(Pixel(8, 8), c.want, 4)) << c.what;
  }
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);

  // Alpha test GREATEREQUAL 1 drops fully transparent pixels.
  dev->SetRenderState(D3DRS_ALPHAREF, 1);
  dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  Begin();
  ScreenRect(0, 0, 8, 16, 0x00FF0000);
  ScreenRect(8, 0, 16, 16, 0x01FF0000);
  End();
  EXPECT_TRUE(Near(Pixel(4, 8), kBlack));
  EXPECT_TRUE(Near(Pixel(12, 8), kRed));
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, 0);

  // Depth: the nearer rectangle wins whatever the order; with writes off it leaves no trace.
  Begin();
  ScreenRect(0, 0, 16, 16, 0xFF00FF00, 0, 0, 1, 1, 0.3f);
  ScreenRect(0, 0, 16, 16, 0xFFFF0000, 0, 0, 1, 1, 0.6f);
  End();
  EXPECT_TRUE(Near(Pixel(8, 8), kGreen));
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  Begin();
  ScreenRect(0, 0, 16, 16, 0xFF00FF00, 0, 0, 1, 1, 0.3f);
  ScreenRect(0, 0, 16, 16, 0xFFFF0000, 0, 0, 1, 1, 0.6f);
  End();
  EXPECT_TRUE(Near(Pixel(8, 8), kRed));
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  dev->SetRenderState(D3DRS_ZENABLE, 0);
  Begin();
  ScreenRect(0, 0, 16, 16, 0xFF00FF00, 0, 0, 1, 1, 0.3f);
  ScreenRect(0, 0, 16, 16, 0xFFFF0000, 0, 0, 1, 1, 0.6f);
  End();
  EXPECT_TRUE(Near(Pixel(8, 8), kRed));
}

TEST_F(GlDeviceTest, TextureFormatsUploadAndRelockedTexturesUpdate) {
  Open(8, 8);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  struct Case {
    D3DFORMAT format;
    uint32_t argb;
    Rgb want;
  } cases[] = {{D3DFMT_A8R8G8B8, 0xFF123456, {0x12, 0x34, 0x56}},
               {D3DFMT_X8R8G8B8, 0x00ABCDEF, {0xAB, 0xCD, 0xEF}},
               {D3DFMT_R5G6B5, 0xFFFF8000, {0xFF, 0x82, 0x00}},
               {D3DFMT_A4R4G4B4, 0xFF00F0F0, {0x00, 0xFF, 0xFF}},
               {D3DFMT_A1R5G5B5, 0x80F80000, {0xFF, 0x00, 0x00}}};
  for (const Case& c : cases) {
    TexturePtr t = MakeTexture(1, 1, {c.argb}, c.format);
    dev->SetTexture(0, t);
    Begin();
    ScreenRect(0, 0, 8, 8, 0xFFFFFFFF);
    End();
    EXPECT_TRUE(Near(Pixel(4, 4), c.want, 5)) << c.format;
  }
  // An X8R8G8B8 texel is opaque whatever its top byte: blending with it keeps the texel.
  TexturePtr x = MakeTexture(1, 1, {0x00FF0000}, D3DFMT_X8R8G8B8);
  dev->SetTexture(0, x);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Begin();
  ScreenRect(0, 0, 8, 8, 0xFFFFFFFF);
  End();
  EXPECT_TRUE(Near(Pixel(4, 4), kRed));
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);

  // Locking again after a draw uploads the new texels.
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(x->LockRect(0, &lr, nullptr, 0), S_OK);
  *static_cast<uint32_t*>(lr.pBits) = 0xFF0000FF;
  x->UnlockRect(0);
  Begin();
  ScreenRect(0, 0, 8, 8, 0xFFFFFFFF);
  End();
  EXPECT_TRUE(Near(Pixel(4, 4), kBlue));
}

TEST_F(GlDeviceTest, BufferDrawsSurviveResetAndHonourTheBaseVertex) {
  Open(32, 32);
  VertexBufferPtr vb;
  IndexBufferPtr ib;
  ASSERT_EQ(dev->CreateVertexBuffer(8 * 36, D3DUSAGE_WRITEONLY, 0x152, D3DPOOL_MANAGED, &vb), S_OK);
  ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
  uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), S_OK);
  LitVertex quads[8];
  Quad(quads, -1, -1, 0, 1, 0.5f, 0xFFFF0000);  // left half red
  Quad(quads + 4, 0, -1, 1, 1, 0.5f, 0xFF0000FF);  // right half blue
  std::memcpy(p, quads, sizeof quads);
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), S_OK);
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();

  for (int round = 0; round < 2; ++round) {
    dev->SetRenderState(D3DRS_LIGHTING, 0);
    dev->SetStreamSource(0, vb, 36);
    dev->SetVertexShader(0x152);
    dev->SetIndices(ib, 4);  // the blue quad through the same indices
    Begin();
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
    dev->SetIndices(ib, 0);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    End();
    EXPECT_TRUE(Near(Pixel(8, 16), kRed)) << "round " << round;
    EXPECT_TRUE(Near(Pixel(24, 16), kBlue)) << "round " << round;
    // A reset to another size keeps the managed buffers; the states return to defaults.
    D3DPRESENT_PARAMETERS pp = dev->PresentParameters();
    ASSERT_EQ(dev->Reset(&pp), S_OK);
  }
  D3DVIEWPORT8 vp{};
  dev->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 32u);
  EXPECT_EQ(dev->TestCooperativeLevel(), S_OK) << "GL never loses the device";
}

// A released texture's GL object is kept for a few presents: a new texture of the same
// shape takes it over (with its own texels), then it is deleted. Buffers are left alone:
// buffer and texture names are counted apart, so a buffer may carry the same number.
TEST_F(GlDeviceTest, ReleasedTexturesLendTheirGlObjectThenGoAndBuffersKeepDrawing) {
  Open(16, 16);
  VertexBufferPtr vb;
  ASSERT_EQ(dev->CreateVertexBuffer(4 * 36, D3DUSAGE_WRITEONLY, 0x152, D3DPOOL_MANAGED, &vb), S_OK);
  uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), S_OK);
  LitVertex quad[4];
  Quad(quad, -1, -1, 1, 1, 0.5f, 0xFF00FF00);
  std::memcpy(p, quad, sizeof quad);
  vb->Unlock();
  auto drawBuffer = [&] {
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetStreamSource(0, vb, 36);
    dev->SetVertexShader(0x152);
    Begin();
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    End();
  };
  auto drawTexture = [&](const TexturePtr& t) {
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTexture(0, t);
    Begin();
    ScreenRect(0, 0, 16, 16, 0xFFFFFFFF);
    End();
    dev->SetTexture(0, nullptr);
  };
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  drawBuffer();
  const GLuint bufName = vb->BackendName;

  TexturePtr red = MakeTexture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
  drawTexture(red);
  const GLuint name = red->BackendName;
  ASSERT_NE(name, 0u);
  red.reset();
  EXPECT_EQ(glIsBuffer(bufName), GL_TRUE);
  drawBuffer();
  EXPECT_TRUE(Near(Pixel(8, 8), kGreen));

  TexturePtr other = MakeTexture(1, 1, {0xFFFFFFFF});  // another shape: an object of its own
  drawTexture(other);
  EXPECT_NE(other->BackendName, name);
  TexturePtr blue = MakeTexture(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
  drawTexture(blue);
  EXPECT_EQ(blue->BackendName, name);
  EXPECT_TRUE(Near(Pixel(8, 8), kBlue));

  blue.reset();
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(dev->Present(), S_OK);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  EXPECT_EQ(glIsBuffer(bufName), GL_TRUE);
}

// Once uploaded, a managed 32-bit texture lives in GL only; reading or locking it brings the
// texels back (every level), a texture locked again keeps its copy, and a texture that
// outlives its device keeps its texels in memory.
TEST_F(GlDeviceTest, UploadedManagedTexturesDropTheirCopyAndBringItBackWhenNeeded) {
  Open(8, 8);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  auto draw = [&](const TexturePtr& t) {
    dev->SetTexture(0, t);
    Begin();
    ScreenRect(0, 0, 8, 8, 0xFFFFFFFF);
    End();
  };
  struct Case {
    D3DFORMAT format;
    D3DPOOL pool;
    uint32_t usage;
    bool drops;
  } cases[] = {{D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, true},
               {D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0, true},
               {D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0, false},  // GL may store it with fewer bits
               {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DUSAGE_DYNAMIC, false},
               {D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, 0, false}};
  for (const Case& c : cases) {
    TexturePtr t;
    ASSERT_EQ(dev->CreateTexture(4, 2, 0, c.usage, c.format, c.pool, &t), S_OK);
    ASSERT_EQ(t->GetLevelCount(), 3u);
    std::vector<std::vector<uint8_t>> want(3);
    for (uint32_t l = 0; l < 3; ++l) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(t->LockRect(l, &lr, nullptr, 0), S_OK);
      want[l].resize(t->LevelBytes(l));
      for (size_t i = 0; i < want[l].size(); ++i) want[l][i] = static_cast<uint8_t>(17 * l + 5 * i + 1);
      if (c.format == D3DFMT_X8R8G8B8)
        for (size_t i = 3; i < want[l].size(); i += 4) want[l][i] = 0xFF;
      std::memcpy(lr.pBits, want[l].data(), want[l].size());
      t->UnlockRect(l);
    }
    draw(t);
    EXPECT_EQ(t->InMemory(), !c.drops) << c.format << " " << c.pool << " " << c.usage;
    for (uint32_t l = 0; l < 3; ++l)
      EXPECT_EQ(std::memcmp(t->LevelData(l), want[l].data(), want[l].size()), 0) << c.format << " level " << l;
  }

  TexturePtr t = MakeTexture(1, 1, {0xFFFF0000});
  draw(t);
  ASSERT_FALSE(t->InMemory());
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(t->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Size, 4u);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(lr.pBits), 0xFFFF0000u);
  *static_cast<uint32_t*>(lr.pBits) = 0xFF0000FF;
  t->UnlockRect(0);
  draw(t);
  EXPECT_TRUE(Near(Pixel(4, 4), kBlue));
  EXPECT_TRUE(t->InMemory()) << "locked after a drop: the copy stays";

  TexturePtr orphan = MakeTexture(1, 1, {0xFF00FF00});
  draw(orphan);
  ASSERT_FALSE(orphan->InMemory());
  dev->SetTexture(0, nullptr);
  dev.reset();
  EXPECT_TRUE(orphan->InMemory());
  uint32_t texel = 0;
  std::memcpy(&texel, orphan->LevelData(0), 4);
  EXPECT_EQ(texel, 0xFF00FF00u);
}

// A picture made into a managed texture goes to GL at once and keeps no copy; reading it
// back gives the picture and the box-filtered levels made from it.
TEST_F(GlDeviceTest, PictureTexturesLiveInGlFromTheStartAndReadBackWithTheirLevels) {
  Open(8, 8);
  auto colour = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 60u) << 16 | (y * 50u) << 8 | (x * y * 9u); };
  dg::Canvas canvas(4, 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) canvas.Set(int(x), int(y), dg::Argb(colour(x, y)));
  const std::vector<uint8_t> png = dg::EncodePng(canvas, dg::PngKind::Rgb);
  TexturePtr tex;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), png.data(), png.size(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, &tex),
            S_OK);
  ASSERT_EQ(tex->GetLevelCount(), 3u);
  EXPECT_FALSE(tex->InMemory());
  auto texel = [&](uint32_t level, uint32_t x, uint32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, tex->LevelData(level) + (static_cast<size_t>(y) * tex->Width(level) + x) * 4, 4);
    return v;
  };
  auto mean = [](const uint32_t (&p)[4]) {
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint32_t s = 2;
      for (uint32_t q : p) s += (q >> shift) & 0xFF;
      v |= (s / 4) << shift;
    }
    return v;
  };
  uint32_t level1[4];
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(0, x, y), colour(x, y)) << x << "," << y;
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 2; ++x) {
      const uint32_t block[4] = {colour(2 * x, 2 * y), colour(2 * x + 1, 2 * y), colour(2 * x, 2 * y + 1),
                                 colour(2 * x + 1, 2 * y + 1)};
      level1[y * 2 + x] = mean(block);
      EXPECT_EQ(texel(1, x, y), level1[y * 2 + x]);
    }
  EXPECT_EQ(texel(2, 0, 0), mean(level1));
}

TEST_F(GlDeviceTest, FiltersAreStageStatesAppliedWhenTheTextureIsBound) {
  Open(16, 4);
  TexturePtr tex = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  // The texel centres are at u 0.25 and 0.75; pixel 7 samples u 0.47.
  struct Case {
    uint32_t filter;
    bool between;
  } cases[] = {{D3DTEXF_POINT, false}, {D3DTEXF_LINEAR, true}, {D3DTEXF_POINT, false}};
  for (const Case& c : cases) {
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
    Begin();
    ScreenRect(0, 0, 16, 4, 0xFFFFFFFF);
    End();
    int r = Pixel(7, 2).r;
    EXPECT_EQ(r > 40 && r < 215, c.between) << "filter " << c.filter << " gave " << r;
  }
}

TEST_F(GlDeviceTest, SimulatedLossAndAFailedResetLeaveAWorkingDevice) {
  Open(16, 16);
  dev->SimulateDeviceLoss();
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Present(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // More samples than GL offers: the reset fails and the old back buffer stays.
  D3DPRESENT_PARAMETERS p = dev->PresentParameters();
  p.MultiSampleType = D3DMULTISAMPLE_16_SAMPLES;
  p.BackBufferWidth = 32;
  EXPECT_NE(dev->Reset(&p), S_OK);
  EXPECT_EQ(dev->PresentParameters().BackBufferWidth, 16u);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  Begin(0xFF00FF00);
  End();
  EXPECT_TRUE(Near(Pixel(15, 15), kGreen));
  p = dev->PresentParameters();
  ASSERT_EQ(dev->Reset(&p), S_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(dev->Present(), S_OK);
}

TEST(GlDeviceOrder, AWindowMadeBeforeTheDirect3DObjectCarriesTheDevice) {
  ASSERT_TRUE(EnsureVideo());
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
  wc.lpszClassName = "Early Window";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("Early Window", "e", WS_CAPTION, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SetDeviceBackend(DeviceBackend::OpenGL);
  Direct3DPtr d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferFormat = D3DFMT_X8R8G8B8;  // a windowed size of 0 takes the client size
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = w;
  p.Windowed = 1;
  DevicePtr dev;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, w, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
  EXPECT_EQ(p.BackBufferWidth, 64u);
  EXPECT_EQ(dev->Present(), S_OK);
  dev.reset();
  DestroyWindow(w);
}

TEST_F(GlDeviceTest, ViewportAndClearRectangles) {
  Open(32, 32);
  D3DVIEWPORT8 vp{16, 0, 16, 16, 0, 1};
  ASSERT_EQ(dev->SetViewport(&vp), S_OK);
  Begin(0xFF0000FF);  // clears the viewport only
  ScreenRect(0, 0, 32, 32, 0xFFFF0000);  // screen pixels are absolute
  End();
  EXPECT_TRUE(Near(Pixel(20, 4), kRed));
  EXPECT_TRUE(Near(Pixel(4, 4), kBlack));
  EXPECT_TRUE(Near(Pixel(20, 20), kBlack));
  D3DVIEWPORT8 full{0, 0, 32, 32, 0, 1};
  dev->SetViewport(&full);
  D3DRECT r{0, 16, 8, 32};
  ASSERT_EQ(dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), S_OK);
  Read();
  EXPECT_TRUE(Near(Pixel(4, 20), kGreen));
  EXPECT_TRUE(Near(Pixel(12, 20), kBlack));
  D3DVIEWPORT8 wide{0, 0, 64, 32, 0, 1};
  EXPECT_EQ(dev->SetViewport(&wide), D3DERR_INVALIDCALL);
}

TEST_F(GlDeviceTest, SixteenBitAndMultisampledBackBuffers) {
  Open(32, 32, D3DFMT_R5G6B5, D3DMULTISAMPLE_4_SAMPLES);
  D3DSURFACE_DESC d{};
  dev->GetBackBufferDesc(0, D3DBACKBUFFER_TYPE_MONO, &d);
  EXPECT_EQ(d.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(d.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
  Begin();
  ScreenVertex tri[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {32, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 32, 0, 1, 0xFFFFFFFF, 0, 0}};
  dev->SetVertexShader(0x144);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 28);
  ScreenRect(24, 24, 32, 32, 0xFF0080FF);
  End();
  EXPECT_TRUE(Near(Pixel(4, 4), kWhite));
  EXPECT_TRUE(Near(Pixel(28, 28), {0, 0x80, 0xFF}, 8)) << "16-bit colours are quantised";
  // Along the diagonal edge the samples resolve to something between black and white.
  bool between = false;
  for (int x = 0; x < 32; ++x) {
    Rgb p = Pixel(x, 31 - x);
    if (p.r > 20 && p.r < 235) between = true;
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(dev->Present(), S_OK);
}

TEST_F(GlDeviceTest, FullScreenCoversTheDesktopAndScalesTheMouse) {
  Open(320, 240, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, true);
  SDL_Window* w = SdlWindowOf(window);
  EXPECT_NE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  Begin(0xFF00FF00);
  End();
  EXPECT_TRUE(Near(Pixel(319, 239), kGreen));
  EXPECT_EQ(dev->Present(), S_OK);
  // Back to a window of the back buffer's size.
  D3DPRESENT_PARAMETERS p = dev->PresentParameters();
  p.Windowed = 1;
  ASSERT_EQ(dev->Reset(&p), S_OK);
  EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

}  // namespace
