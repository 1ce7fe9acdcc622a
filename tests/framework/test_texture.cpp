// Pictures: decoding from memory, textures at the picture's own size with their mip
// levels, and LoadTexture on enciphered files written by the generator.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "datagen/paint/canvas.h"
#include "datagen/datagen.h"
#include "datagen/pictures/gen_graphics_shared.h"
#include "datagen/paint/png_writer.h"
#include "framework/u_Encrypt.h"
#include "framework/u_texture.h"
#include "platform/dx_texture.h"
#include "platform/files.h"
#include "support/temp_tree.h"
#include "support/sprite_support.h"

using namespace plat;
using spritetest::CaptureDevice;
using spritetest::EngineScope;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first and drops anything above 16 bits: 0x1234 becomes 34 12.
void PutLe16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so the four bytes come out in little-endian order.
void PutLe32(Bytes& b, uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}

// Texel colour of the test pictures (0xAARRGGBB; alpha only where asked).
uint32_t Pattern(uint32_t x, uint32_t y, bool alpha) {
  // With alpha on, the value cycles through 0x40, 0x60, 0x80, 0xA0 and 0xC0, so it is never fully
  // clear or fully opaque and a lost alpha channel is noticed.
  uint32_t a = alpha ? 0x40u + 0x20u * ((x + y) % 5) : 0xFFu;
  // 37 and 53 are odd, so red repeats only after 256 columns and green only after 256 rows.
  // Shifted, flipped or swapped pixels therefore differ from the expected ones. Pattern(2, 1,
  // false) is 0xFF4A3502.
  return (a << 24) | ((x * 37 % 256) << 16) | ((y * 53 % 256) << 8) | ((x * y) % 256);
}

dg::Canvas PatternCanvas(int w, int h, bool alpha) {
  dg::Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Set(x, y, dg::Argb(Pattern(static_cast<uint32_t>(x), static_cast<uint32_t>(y), alpha)));
  return c;
}

// The PNG kind follows alpha, so an opaque picture is stored without an alpha channel and the
// decoder has none to report.
Bytes Png(int w, int h, bool alpha) {
  return dg::EncodePng(PatternCanvas(w, h, alpha), alpha ? dg::PngKind::Rgba : dg::PngKind::Rgb);
}

// 24-bit bottom-up BMP.
Bytes Bmp(uint32_t w, uint32_t h) {
  // BMP rows are padded to a multiple of four bytes: for w = 5, 15 data bytes become (15 + 3) & ~3
  // = 16.
  uint32_t row = (w * 3 + 3) & ~3u;
  Bytes b = {'B', 'M'};
  // The 14-byte file header and the 40-byte info header make 54 bytes, which is also the offset of
  // the pixel data written below. A 5 x 3 picture gives 54 + 16 * 3 = 102.
  PutLe32(b, 54 + row * h);
  PutLe32(b, 0);
  PutLe32(b, 54);
  PutLe32(b, 40);
  PutLe32(b, w);
  PutLe32(b, h);
  PutLe16(b, 1);
  PutLe16(b, 24);
  // The remaining 24 bytes of the info header. Zero in the compression field means plain pixels,
  // and the other fields may be left at zero.
  for (int i = 0; i < 6; ++i) PutLe32(b, 0);
  // Starts at h - 1 and stops after row 0. Testing before the decrement keeps the unsigned counter
  // from wrapping inside the loop. A positive height in the header means the bottom row comes
  // first.
  for (uint32_t y = h; y-- > 0;) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t p = Pattern(x, y, false);
      b.push_back(static_cast<uint8_t>(p));
      b.push_back(static_cast<uint8_t>(p >> 8));
      b.push_back(static_cast<uint8_t>(p >> 16));
    }
    // Without these bytes every row after the first would be read from the wrong place whenever w
    // * 3 is not a multiple of four.
    for (uint32_t k = w * 3; k < row; ++k) b.push_back(0);
  }
  return b;
}

// Uncompressed 32-bit top-down TGA.
Bytes Tga(uint32_t w, uint32_t h) {
  // The first 12 of the 18 header bytes. Type 2 is uncompressed true colour; there is no
  // identification text and no colour map, so pixels follow the header directly.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(b, w);
  PutLe16(b, h);
  b.push_back(32);
  b.push_back(0x28);  // top-left origin, 8 alpha bits
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) PutLe32(b, Pattern(x, y, true));
  return b;
}

// One flat colour, because JPEG is lossy: a flat area comes back nearly unchanged and can be
// checked with a small tolerance, which the pattern could not.
Bytes Jpeg(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 90));
  // The memory stream cannot grow, so the buffer must be large enough for the whole file
  // beforehand. It is cut to the written size afterwards.
  std::vector<uint8_t> buf(1 << 20);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  // The 0 leaves the stream open after saving, since its position is still needed to learn how
  // many bytes were written.
  IMG_SaveJPG_RW(s, rw, 0, 95);
  buf.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- decoding

TEST(PictureDecode, ReadsEveryFormatByContentWithTheFileSize) {
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t w, h;
    bool alpha;
    bool exact;  // lossless: every pixel as written
    D3DXIMAGE_FILEFORMAT kind;
  };
  const Case cases[] = {
      {"png rgb", Png(300, 200, false), 300, 200, false, true, D3DXIFF_PNG},
      {"png rgba", Png(7, 5, true), 7, 5, true, true, D3DXIFF_PNG},
      {"bmp", Bmp(5, 3), 5, 3, false, true, D3DXIFF_BMP},
      {"tga", Tga(4, 2), 4, 2, true, true, D3DXIFF_TGA},
      {"jpeg", Jpeg(16, 8), 16, 8, false, false, D3DXIFF_JPG},
  };
  for (const Case& c : cases) {
    DecodedPicture pic;
    // The decoder gets only bytes and a length. The case name serves the messages alone, so the
    // format has to be recognised from the content.
    ASSERT_EQ(DecodePicture(c.bytes.data(), c.bytes.size(), pic), S_OK) << c.name;
    EXPECT_EQ(pic.Info.Width, c.w) << c.name;
    EXPECT_EQ(pic.Info.Height, c.h) << c.name;
    EXPECT_EQ(pic.Info.ImageFileFormat, c.kind) << c.name;
    EXPECT_EQ(pic.HasAlpha, c.alpha) << c.name;
    // Info describes the file's format, not the layout of Pixels, which holds 32-bit values with
    // alpha 0xFF for opaque pictures.
    EXPECT_EQ(pic.Info.Format, c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8) << c.name;
    ASSERT_EQ(pic.Pixels.size(), static_cast<size_t>(c.w) * c.h) << c.name;
    if (c.exact) {
      for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x)
          ASSERT_EQ(pic.Pixels[y * c.w + x], Pattern(x, y, c.alpha)) << c.name << " at " << x << "," << y;
    } else {
      // The first pixel stands for the flat JPEG. Red and green are checked within 6, and alpha
      // must be exactly opaque.
      uint32_t p = pic.Pixels[0];
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 6);
      EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 6);
      EXPECT_EQ(p >> 24, 0xFFu);
    }
  }
}

TEST(PictureDecode, CorruptBytesFailCleanly) {
  Bytes png = Png(64, 32, false);
  Bytes truncated(png.begin(), png.begin() + static_cast<ptrdiff_t>(png.size() / 2));
  Bytes badData = png;
  // Byte 60 lies past the signature, the IHDR chunk and the IDAT chunk's header, which end at 41.
  // The last 20 bytes stay whole too, so the damage hits the compressed data and not the file's
  // structure.
  for (size_t i = 60; i < badData.size() - 20; i += 7) badData[i] ^= 0x5A;
  Bytes huge = png;  // IHDR claims 100000 x 100000
  // Width and height are big-endian at offsets 16 and 20, and 0x000186A0 is 100000. The product,
  // 10^10 pixels, does not fit in 32 bits.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
  huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
  Bytes bmp = Bmp(4, 4);
  Bytes negativeBmp = bmp;
  // The width is little-endian at offsets 18..21, so this sets its sign bit.
  negativeBmp[21] = 0x80;  // width < 0
  // The 54 header bytes and only 6 of the 48 pixel bytes.
  Bytes shortBmp(bmp.begin(), bmp.begin() + 60);
  Bytes tga = Tga(4, 4);
  // The 18 header bytes and 12 of the 64 pixel bytes, which is 3 of 16 pixels.
  tga.resize(30);
  Bytes noise(500);
  // A fixed formula instead of random numbers, so a failure repeats with the same bytes.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  Bytes jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  // The empty case may pass a null pointer with length 0. The GIF case starts with a genuine
  // signature, but of a format that is to be refused.
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"noise", noise},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"truncated png", truncated},
      {"damaged png data", badData},
      {"huge png", huge},
      {"negative bmp", negativeBmp},
      {"short bmp", shortBmp},
      {"short tga", tga},
      {"jpeg header only", jpegHeaderOnly},
  };
  for (const auto& [name, bytes] : cases) {
    DecodedPicture pic;
    EXPECT_EQ(DecodePicture(bytes.data(), bytes.size(), pic), D3DXERR_INVALIDDATA) << name;
    // A refused picture must not hand back partly decoded pixels.
    EXPECT_TRUE(pic.Pixels.empty()) << name;
  }
}

// A PNG whose chunk claims more bytes than the file holds is refused before it is decoded:
// the decoder would otherwise inflate on past the end of the data for as long as the claim.
TEST(PictureDecode, ChunksLongerThanTheFileAreRefusedAtOnce) {
  const Bytes png = Png(6, 4, false);
  // The first chunk after the signature and IHDR (8 + 25 bytes) is the image data.
  ASSERT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
  // Overwrites the big-endian length in front of the IDAT type and leaves the rest of the file as
  // it was, so only the claim is wrong.
  auto withIdatLength = [&](uint32_t len) {
    Bytes b = png;
    b[33] = static_cast<uint8_t>(len >> 24), b[34] = static_cast<uint8_t>(len >> 16);
    b[35] = static_cast<uint8_t>(len >> 8), b[36] = static_cast<uint8_t>(len);
    return b;
  };
  // The two files fuzzing found, kept as the texture target's seeds.
  auto finding = [](const char* name) {
    // A seed that cannot be opened gives empty bytes. The check for empty input in the loop
    // catches that; otherwise the case would pass merely because empty data is refused as well.
    std::ifstream f(std::string(KK_SOURCE_DIR) + "/fuzz/corpus/fuzz_texture/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  };
  Bytes noEnd = png;
  noEnd.resize(png.size() - 12);  // the IEND chunk cut off
  // The boundary case: the chunk starts at 33 and needs 12 bytes for length, type and checksum, so
  // size - 33 - 12 is the longest data that fits, and one more byte must be refused.
  const std::pair<const char*, Bytes> cases[] = {
      {"found: IDAT claims 2 GB", finding("png-idat-claims-2gb.png")},
      {"found: IDAT claims 1.3 GB", finding("png-idat-too-large-2.png")},
      {"IDAT claims 2 GB", withIdatLength(0x7F000000u)},
      {"IDAT claims more than 2^31 - 1", withIdatLength(0xFFFFFFF0u)},
      {"IDAT one byte past the end", withIdatLength(static_cast<uint32_t>(png.size()) - 33 - 12 + 1)},
      {"no IEND", noEnd},
  };
  for (const auto& [name, bytes] : cases) {
    ASSERT_FALSE(bytes.empty()) << name;
    DecodedPicture pic;
    // A steady clock, so a change of the system time during the run cannot distort the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DecodePicture(bytes.data(), bytes.size(), pic), D3DXERR_INVALIDDATA) << name;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Well under a frame, with room for sanitizer builds and a loaded machine.
    EXPECT_LT(ms, 50.0) << name;
  }
  // Data after IEND is no chunk of the picture: it still decodes.
  Bytes trailing = png;
  // The appended bytes look like a chunk claiming 0x7F000000 bytes, so a length check that did not
  // stop at IEND would refuse this picture.
  trailing.insert(trailing.end(), {0x7F, 0, 0, 0, 'I', 'D', 'A', 'T'});
  DecodedPicture pic;
  EXPECT_EQ(DecodePicture(trailing.data(), trailing.size(), pic), S_OK);
  EXPECT_EQ(pic.Info.Width, 6u);
}

// ---------------------------------------------------------------- textures on a device

class TextureTest : public ::testing::Test {
 protected:
  // A new device for each test, so one that loses or destroys its device does not affect the
  // others.
  std::shared_ptr<CaptureDevice> dev = std::make_shared<CaptureDevice>();
};

TEST_F(TextureTest, MadeAtThePicturesOwnSizeWithTheMipLevelsAsked) {
  Bytes png = Png(300, 200, false);
  struct Case {
    uint32_t asked, levels;
  };
  // The full chain of a 300 x 200 picture has widths 300, 150, 75, 37, 18, 9, 4, 2 and 1, nine
  // levels. Both 0 and D3DX_DEFAULT ask for it.
  for (Case c : {Case{1, 1}, Case{3, 3}, Case{0, 9}, Case{D3DX_DEFAULT, 9}}) {
    TexturePtr tex;
    D3DXIMAGE_INFO info;
    // Width and height 0 and an unknown format leave these choices to the picture itself.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), png.data(), png.size(), 0, 0, c.asked, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  &info, &tex),
              S_OK);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(0), 300u) << "no power-of-two stretch";
    EXPECT_EQ(tex->Height(0), 200u);
    EXPECT_EQ(tex->GetLevelCount(), c.levels) << c.asked;
    EXPECT_EQ(tex->Pool(), D3DPOOL_MANAGED);
    // The texture uses a 32-bit format while info still reports the 24-bit format of the file.
    EXPECT_EQ(tex->Format(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(info.Width, 300u);
    EXPECT_EQ(info.Height, 200u);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    // Reads four bytes per texel with no padding between rows. Memory holds blue, green, red,
    // alpha, which reassemble to the 0xAARRGGBB form Pattern returns.
    auto texel = [&](uint32_t level, uint32_t x, uint32_t y) {
      const uint8_t* p = tex->LevelData(level) + (static_cast<size_t>(y) * tex->Width(level) + x) * 4;
      return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    };
    EXPECT_EQ(texel(0, 17, 11), Pattern(17, 11, false));
    if (c.levels > 1) {
      // Level 1 is the box mean of level 0.
      uint32_t want = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds the division by 4 to the nearest value. For red, the texels give
        // 114, 151, 114 and 151: (530 + 2) / 4 = 133, where plain division would give 132.
        uint32_t s = 2;
        for (auto [x, y] : {std::pair{10u, 6u}, {11u, 6u}, {10u, 7u}, {11u, 7u}}) s += (Pattern(x, y, false) >> shift) & 0xFF;
        want |= (s / 4) << shift;
      }
      EXPECT_EQ(texel(1, 5, 3), want);
      // Three levels end at 75 x 50, the full chain at 1 x 1.
      EXPECT_EQ(tex->Width(c.levels - 1) * tex->Height(c.levels - 1), c.levels == 9 ? 1u : 75u * 50u);
    }
  }
}

TEST_F(TextureTest, AlphaColourKeyAndRefusals) {
  Bytes rgba = Png(4, 4, true);
  TexturePtr tex;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), rgba.data(), rgba.size(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, &tex),
            S_OK);
  EXPECT_EQ(tex->Format(), D3DFMT_A8R8G8B8);
  // Byte 3 of the second texel is its alpha, here 0x40 + 0x20 = 0x60.
  EXPECT_EQ(tex->LevelData(0)[3 + 4 * 1], Pattern(1, 0, true) >> 24);

  // The colour key turns the equal texels (alpha included) transparent black.
  Bytes rgb = Png(4, 4, false);
  // The key is compared with alpha, so it must carry the 0xFF of an opaque picture. Passing 0 as
  // the key, as the other calls do, turns keying off.
  D3DCOLOR key = Pattern(2, 1, false);
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), rgb.data(), rgb.size(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, key, nullptr, &tex),
            S_OK);
  // The picture has no alpha of its own, but keyed texels need it, so the texture gets an alpha
  // format.
  EXPECT_EQ(tex->Format(), D3DFMT_A8R8G8B8);
  const uint8_t* keyed = tex->LevelData(0) + (1 * 4 + 2) * 4;
  EXPECT_EQ(keyed[0] | keyed[1] | keyed[2] | keyed[3], 0);
  // Texel 0, 0 is opaque black. It differs from the key and must stay opaque.
  EXPECT_EQ(tex->LevelData(0)[3], 0xFF);

  Bytes garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
  // tex still holds the keyed texture here, so the check after the call shows that a failure
  // empties the pointer.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), garbage.data(), garbage.size(), 0, 0, 1, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, &tex),
            D3DXERR_INVALIDDATA);
  EXPECT_FALSE(tex);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(nullptr, rgb.data(), rgb.size(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, &tex),
            D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, ManagedTexturesSurviveAResetAndOutliveTheirDevice) {
  Bytes png = Png(8, 8, false);
  TexturePtr tex;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), png.data(), png.size(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, &tex),
            S_OK);
  dev->SimulateDeviceLoss();
  // The same call is expected to answer differently: first that the device is lost, then that it
  // is ready to be reset. Reset comes only after that.
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = spritetest::WindowedParams(640, 480);
  ASSERT_EQ(dev->Reset(&p), S_OK);
  EXPECT_EQ(tex->Owner(), dev.get());
  EXPECT_EQ(dev->SetTexture(0, tex), S_OK);
  // Takes the texture off the device again, so tex is not still bound when the device is
  // destroyed.
  dev->SetTexture(0, nullptr);
  // Texel 5, 3 in rows of 8 texels. The texture was not loaded again, so matching pixels prove
  // that its contents survived the reset.
  const uint8_t* px = tex->LevelData(0) + (3 * 8 + 5) * 4;
  EXPECT_EQ(uint32_t{px[0]} | uint32_t{px[1]} << 8 | uint32_t{px[2]} << 16 | 0xFF000000u, Pattern(5, 3, false));

  // The device goes first: the texture stays readable and is released safely later.
  dev.reset();
  // The texture does not keep its device alive, and its owner must read as null instead of
  // pointing to the destroyed device.
  EXPECT_EQ(tex->Owner(), nullptr);
  EXPECT_EQ(tex->Width(0), 8u);
  tex.reset();
}

// ---------------------------------------------------------------- LoadTexture

// One fixture folder for the suite: painting the shared pictures takes a moment.
class LoadTextureTest : public ::testing::Test {
 protected:
  // Runs once, before any fixture object exists. Files have to be emitted between BeginOutput and
  // FinishOutput.
  static void SetUpTestSuite() {
    dir = new kktest::TempDir;
    dg::BeginOutput(dir->Str());
    dg::EmitPicture("GRAPHICS\\P300.ZQG", PatternCanvas(300, 200, false), dg::Req::Optional);
    Bytes png = Png(300, 200, false);
    // The first 100 bytes of a PNG, enciphered like the other files. Deciphering it gives a true
    // PNG start, so the load fails in the decoder.
    dg::Emit("GRAPHICS\\BAD.ZQG", Bytes(png.begin(), png.begin() + 100), dg::Req::Optional);
    dg::EmitSharedGraphics();
    dg::FinishOutput();
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // Reads an enciphered file with the settings most tests share. Only the seed can be varied, so
  // that a wrong one can be tried.
  Result Load(const std::string& path, TKXTexture& tex, int32_t seed = FixedBaseSeed) {
    return LoadTexture(path, 0, 1, tex, 1, seed, false, true);
  }
  static inline kktest::TempDir* dir = nullptr;
  // Members are built in this order: cd needs the folder made by SetUpTestSuite, and engine needs
  // dev. The relative paths in the tests resolve inside that folder.
  kktest::CurrentDirGuard cd{dir->Path()};
  std::shared_ptr<CaptureDevice> dev = std::make_shared<CaptureDevice>();
  EngineScope engine{dev};
};

TEST_F(LoadTextureTest, GeneratedPicturesLoadWithTheirSize) {
  struct Case {
    const char* path;
    int32_t w, h;
    D3DFORMAT format;
  };
  // The second case names the first file in lower case, since lookup must not depend on the case
  // of the path.
  for (Case c : {Case{"GRAPHICS\\P300.ZQG", 300, 200, D3DFMT_R8G8B8}, Case{"graphics\\p300.zqg", 300, 200, D3DFMT_R8G8B8},
                 Case{"GRAPHICS\\DEFAULT.ZQG", 1024, 768, D3DFMT_R8G8B8},
                 Case{"GRAPHICS\\SPLASH.ZQG", 1024, 768, D3DFMT_R8G8B8},
                 Case{"GRAPHICS\\CURSOR.ZQP", 32, 32, D3DFMT_A8R8G8B8}}) {
    TKXTexture tex;
    ASSERT_EQ(Load(c.path, tex), S_OK) << c.path;
    ASSERT_TRUE(tex.Texture) << c.path;
    EXPECT_EQ(tex.Width, c.w) << c.path;
    EXPECT_EQ(tex.Height, c.h) << c.path;
    EXPECT_EQ(tex.Format, c.format) << c.path;
    EXPECT_EQ(tex.Texture->Width(0), static_cast<uint32_t>(c.w)) << c.path;
    EXPECT_EQ(tex.Texture->GetLevelCount(), 1u);
    EXPECT_EQ(tex.Texture->Pool(), D3DPOOL_MANAGED);
  }
  // The file on disk is enciphered: it is no PNG as it stands.
  Bytes raw = ReadFile("GRAPHICS\\P300.ZQG");
  DecodedPicture pic;
  // Confirms that the successful loads above really went through deciphering.
  EXPECT_NE(DecodePicture(raw.data(), raw.size(), pic), S_OK);
}

TEST_F(LoadTextureTest, AFailedLoadKeepsTheSizeAndLeavesNoTexture) {
  TKXTexture tex;
  ASSERT_EQ(Load("GRAPHICS\\P300.ZQG", tex), S_OK);
  // Holds the texture after tex lets go of it, so it can be put back before every case.
  TexturePtr first = tex.Texture;
  struct Case {
    const char* name;
    std::function<Result()> load;
  };
  const Case cases[] = {
      {"corrupt picture", [&] { return Load("GRAPHICS\\BAD.ZQG", tex); }},
      {"wrong seed", [&] { return Load("GRAPHICS\\P300.ZQG", tex, FixedBaseSeed + 1); }},
      {"plain read of an enciphered file", [&] { return LoadTexture("GRAPHICS\\P300.ZQG", 0, 1, tex, 2, 0, false, false); }},
  };
  for (const Case& c : cases) {
    // Each case begins with a texture in place. Without this, the check for an empty slot would
    // hold from the second case on even if the load left the slot alone.
    tex.Texture = first;
    EXPECT_TRUE(Failed(c.load())) << c.name;
    EXPECT_FALSE(tex.Texture) << c.name;
    EXPECT_EQ(tex.Width, 300) << c.name;
    EXPECT_EQ(tex.Height, 200) << c.name;
    EXPECT_EQ(tex.Format, D3DFMT_R8G8B8) << c.name;
  }
  // A file that cannot be opened is reported by an exception, unlike unreadable contents, which
  // come back as a failed result.
  EXPECT_THROW(Load("GRAPHICS\\MISSING.ZQG", tex), FileOpenError);

  // Without the engine's device nothing is made.
  TKXEngine* saved = Engine;
  // Engine is a global, so the saved pointer is put back at the end, before the fixture's own
  // scope is torn down.
  Engine = nullptr;
  tex.Texture = first;
  EXPECT_TRUE(Failed(Load("GRAPHICS\\P300.ZQG", tex)));
  EXPECT_FALSE(tex.Texture);
  Engine = saved;
}

TEST_F(LoadTextureTest, TextureFromStreamReadsSizeBytes) {
  Bytes png = Png(12, 9, true);
  TKXTexture tex;
  EXPECT_EQ(TextureFromStream(png, static_cast<int32_t>(png.size()), 0, tex, 0), S_OK);
  EXPECT_EQ(tex.Width, 12);
  EXPECT_EQ(tex.Height, 9);
  EXPECT_EQ(tex.Format, D3DFMT_A8R8G8B8);
  // The levels are 12 x 9, 6 x 4, 3 x 2 and 1 x 1.
  EXPECT_EQ(tex.Texture->GetLevelCount(), 4u);
  // 40 bytes reach just past the IHDR chunk, into the header of the next one, so there is no image
  // data to decode.
  EXPECT_TRUE(Failed(TextureFromStream(png, 40, 0, tex, 1)));
  EXPECT_FALSE(tex.Texture);
  // A negative size must fail and not turn into a huge unsigned length.
  EXPECT_TRUE(Failed(TextureFromStream(png, -5, 0, tex, 1)));
  EXPECT_EQ(TextureFromStream(png, 1 << 30, 0, tex, 1), S_OK) << "a size past the end reads what there is";
}
