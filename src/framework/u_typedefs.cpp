/*
 * Fills a TScreenVertex by position, so the argument order must follow its field order.
 */
#include "framework/u_typedefs.h"

TScreenVertex MakeScreenVertex(float X, float Y, float Z, float Rhw, D3DCOLOR Color, float Tu, float Tv) {
  return TScreenVertex{X, Y, Z, Rhw, Color, Tu, Tv};
}
