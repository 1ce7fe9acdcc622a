/*
 * Turns a canvas into PNG bytes in memory with libpng and emits them under a path whose extension
 * decides whether alpha is kept. EmitPicture asks PngKindFor for the kind, and EncodePng packs the
 * pixels and row pointers for EncodeRows. Failures inside libpng come back as false and only then
 * become an exception.
 */
#include "datagen/paint/png_writer.h"

#include <png.h>

#include <cctype>
#include <csetjmp>
#include <stdexcept>

namespace dg {

namespace {

// libpng calls this repeatedly with pieces of the file, so each has to be appended in turn.
void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed because libpng replaces a null flush callback with its own, which expects a FILE pointer.
void FlushNothing(png_structp) {}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool EncodeRows(png_bytepp rows, int width, int height, int colourType, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Errors in the calls below land here. png and info are assigned before this point and not
  // afterwards, so both are still valid for the clean-up.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, WriteToBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Fast settings: the generator writes a few hundred pictures at every build.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Bytes EncodePng(const Canvas& canvas, PngKind kind) {
  const int w = canvas.Width(), h = canvas.Height();
  if (w <= 0 || h <= 0) throw std::runtime_error("cannot encode an empty picture");
  const int channels = kind == PngKind::Rgba ? 4 : 3;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
  const uint8_t* src = canvas.Data();
  if (channels == 4) {
    std::copy(src, src + pixels.size(), pixels.begin());
  } else {
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
      pixels[3 * i] = src[4 * i];
      pixels[3 * i + 1] = src[4 * i + 1];
      pixels[3 * i + 2] = src[4 * i + 2];
    }
  }
  std::vector<png_bytep> rows(h);
  // Rows point into pixels, which must not be resized before encoding ends. For RGB at width 1024,
  // row 2 starts at byte 6144.
  for (int y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * channels;
  Bytes out;
  out.reserve(pixels.size() / 2);
  if (!EncodeRows(rows.data(), w, h, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, &out))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

PngKind PngKindFor(const std::string& winPath) {
  std::string ext;
  size_t dot = winPath.rfind('.');
  if (dot != std::string::npos)
    for (char c : winPath.substr(dot)) ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".ZQP" ? PngKind::Rgba : PngKind::Rgb;
}

void EmitPicture(const std::string& winPath, const Canvas& canvas, Req req) {
  Emit(winPath, EncodePng(canvas, PngKindFor(winPath)), req);
}

}  // namespace dg
