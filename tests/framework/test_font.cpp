// The engine font: a DejaVu glyph atlas made at attach, text drawn as sprite quads.
#include <gtest/gtest.h>

#include "framework/u_font.h"
#include "support/sprite_support.h"

using namespace plat;
using spritetest::CaptureDevice;

namespace {

struct QuadBox {
  float x0, y0, x1, y1;
};

// A glyph is six vertices, two triangles, with the top left corner first and the bottom right one
// last. Adding 0.5 undoes the half-pixel shift of the sprite vertices: 29.5 becomes 30 again, the
// position given to DrawText.
std::vector<QuadBox> Quads(const spritetest::CapturedDraw& d) {
  std::vector<QuadBox> out;
  for (size_t q = 0; q + 5 < d.vertices.size(); q += 6)
    out.push_back({d.vertices[q].x + 0.5f, d.vertices[q].y + 0.5f, d.vertices[q + 5].x + 0.5f,
                   d.vertices[q + 5].y + 0.5f});
  return out;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font.Attach(dev);
    ASSERT_TRUE(font.D3DXFont);
    // Forgets whatever attaching drew, so the tests count only their own batches.
    dev->draws.clear();
  }
  std::shared_ptr<CaptureDevice> dev = std::make_shared<CaptureDevice>();
  TSimpleFont font;
};

}  // namespace

TEST_F(FontTest, AttachMakesATwelvePixelAtlas) {
  EXPECT_EQ(font.FaceName, "Verdana");
  // A negative height means the character size without the line's extra spacing, so -12 gives a
  // pixel size of 12.
  EXPECT_EQ(font.FontHeight, -12);
  EXPECT_EQ(font.D3DXFont->PixelSize(), 12);
  EXPECT_GE(font.D3DXFont->LineHeight(), 12);
  EXPECT_LE(font.D3DXFont->LineHeight(), 18);
  const TexturePtr& atlas = font.D3DXFont->Atlas();
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->Pool(), D3DPOOL_MANAGED);
  EXPECT_EQ(atlas->Format(), D3DFMT_A8R8G8B8);
  // The glyphs are white ink on transparent texels.
  uint32_t inked = 0, coloured = 0;
  // In memory a texel is blue, green, red, alpha. Only texels more than half opaque count as ink.
  for (uint32_t i = 0; i < atlas->Width(0) * atlas->Height(0); ++i) {
    const uint8_t* p = atlas->LevelData(0) + 4 * i;
    if (p[3] > 128) {
      ++inked;
      if (p[0] < 250 || p[1] < 250 || p[2] < 250) ++coloured;
    }
  }
  EXPECT_GT(inked, 300u);
  EXPECT_EQ(coloured, 0u);
}

TEST_F(FontTest, ALineOfTextIsOneBatchOfGlyphsLeftToRight) {
  font.DrawText(30, 40, "60 FPS", 0xFFFFFF00);
  ASSERT_EQ(dev->draws.size(), 1u);
  const auto& d = dev->draws[0];
  EXPECT_EQ(d.texture, font.D3DXFont->Atlas().get());
  auto q = Quads(d);
  // Six characters, five quads: 0 and 1 are the digits, 2 is the F after the blank.
  ASSERT_EQ(q.size(), 5u) << "the blank has no quad";
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_GE(q[i].y0, 40);
    EXPECT_LE(q[i].y1, 40 + font.D3DXFont->LineHeight() + 1);
    // Accepts widths from 3 to 11 pixels, so the test does not hang on exact glyph shapes.
    EXPECT_NEAR(q[i].x1 - q[i].x0, 7, 4) << i;
    if (i) {
      EXPECT_GT(q[i].x0, q[i - 1].x0);
    }
  }
  EXPECT_NEAR(q[0].x0, 30, 1);
  EXPECT_GT(q[2].x0 - q[1].x1, 2) << "the blank advances the pen";
  for (const auto& v : d.vertices) EXPECT_EQ(v.color, 0xFFFFFF00u);

  // A line break starts again at X one line lower; characters without glyph are blanks.
  dev->draws.clear();
  // The \r\n pair must count as one break, not two. The character without a glyph makes no quad
  // but moves the pen, so the third A stands to the right of the second.
  font.DrawText(30, 40, "A\r\nA\xE4" "A", 0xFFFFFFFF);
  ASSERT_EQ(dev->draws.size(), 1u);
  q = Quads(dev->draws[0]);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_FLOAT_EQ(q[1].x0, q[0].x0);
  EXPECT_FLOAT_EQ(q[1].y0 - q[0].y0, static_cast<float>(font.D3DXFont->LineHeight()));
  EXPECT_GT(q[2].x0, q[1].x1);
}

TEST_F(FontTest, NothingIsDrawnWithoutAFont) {
  font.Detach();
  font.DrawText(0, 0, "TEXT", 0xFFFFFFFF);
  TSimpleFont never;
  never.DrawText(0, 0, "TEXT", 0xFFFFFFFF);
  EXPECT_TRUE(dev->draws.empty());

  // A lost device in the middle of a text group ends it cleanly.
  font.Attach(dev);
  // The group is still open when the device is lost. After the reset a single text must again give
  // exactly one batch, with nothing left over from the open group.
  font.D3DXFont->Begin();
  font.DeviceLost();
  font.DeviceReset();
  font.DrawText(0, 0, "T", 0xFFFFFFFF);
  EXPECT_EQ(dev->draws.size(), 1u);
}
