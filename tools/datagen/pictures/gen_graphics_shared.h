// The shared pictures the start-up needs first: the fallback picture, the loading splash
// with its bar and the bar's cover, and the mouse pointer.
#pragma once
#include <string>

#include "datagen/paint/canvas.h"

namespace dg {

// Full-screen pictures are painted at this size and stretched to the screen by the game.
inline constexpr int kScreenPictureWidth = 1024;
inline constexpr int kScreenPictureHeight = 768;

// The loading bar on the splash, in design pixels of the 800 x 600 design: the game
// uncovers it from the left by stretching the cover picture over the rest.
struct DesignRect {
  float x0, y0, x1, y1;
};
inline constexpr DesignRect kLoadingBar{362, 497, 757, 533};
inline constexpr float kDesignWidth = 800, kDesignHeight = 600;

// The game stacks its hint lines (up to three) upwards from design y 595, five pixels above
// the lower edge, at every screen size. The frame's foot is a band flush with the picture's
// lower edge, below them, so no hint touches it.
inline constexpr float kHintLinesBottom = 595;
inline constexpr float kFrameFoot = 3;  // picture pixels
static_assert(kScreenPictureHeight - kFrameFoot > kHintLinesBottom * kScreenPictureHeight / kDesignHeight + 2,
              "the frame's foot must stay clear of the hint lines");

// The look every full-screen picture shares: the dark backdrop (a radial glow, a faint
// wallpaper noise and a vignette), a title in gold with a soft shadow, a gold frame: top
// and sides inset, the foot along the lower edge.
Canvas Backdrop(uint32_t seed);
void GoldTitle(Canvas& c, const std::string& text, float x, float y, float size);
void GoldFrame(Canvas& c, float inset, float width);

Canvas PaintDefaultPicture();  // GRAPHICS\DEFAULT.ZQG
Canvas PaintSplashPicture();   // GRAPHICS\SPLASH.ZQG, the bar finished
Canvas PaintSplashCover();     // GRAPHICS\SPLASHB.ZQG, the empty bar
Canvas PaintCursorPicture();   // GRAPHICS\CURSOR.ZQP, tip at (0, 0)

// Paints and emits all four.
void EmitSharedGraphics();

}  // namespace dg
