// PNG encoding of canvases, and the one call that stores a painted picture in DATAS.
// Pictures (.ZQG) are stored as RGB (colour type 2), pictures with alpha (.ZQP) as
// RGBA (colour type 6).
#pragma once
#include <string>

#include "datagen/paint/canvas.h"
#include "datagen/datagen.h"

namespace dg {

enum class PngKind { Rgb, Rgba };

// Encodes the canvas; Rgb drops the alpha channel. Throws std::runtime_error on failure.
Bytes EncodePng(const Canvas& canvas, PngKind kind);

// Rgba for a path ending in .ZQP (any case), Rgb otherwise.
PngKind PngKindFor(const std::string& winPath);

// Encodes by the path's extension and emits it (enciphered).
void EmitPicture(const std::string& winPath, const Canvas& canvas, Req req);

}  // namespace dg
