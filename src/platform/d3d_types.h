// Plain Direct3D 8 value types (colours, vectors, matrices, lights, materials, modes,
// present parameters, capabilities) with their Windows memory layout. No behaviour lives here.
#pragma once
#include <cstdint>

#include "platform/d3d_constants.h"

using D3DCOLOR = uint32_t;  // ARGB in a 32-bit value; B, G, R, A in memory

// Three packed floats, 12 bytes. Like the other structs here it has no default values, so a local
// declared without braces starts out indeterminate.
struct D3DVECTOR {
  float x, y, z;
};

// Float channels in r, g, b, a order, which differs from the byte order of the packed D3DCOLOR;
// the two cannot be copied onto each other.
struct D3DCOLORVALUE {
  float r, g, b, a;
};

// Row-major 4x4 matrix of row vectors (v' = v * M), as Direct3D stores it.
struct D3DMATRIX {
  // Names count from 1, row first, while the accessors count from 0: _42 is (3, 1). With row
  // vectors, translation sits in _41, _42 and _43.
  float _11, _12, _13, _14;
  float _21, _22, _23, _24;
  float _31, _32, _33, _34;
  float _41, _42, _43, _44;

  // Element access by row and column (0-based), in the same memory order.
  float& operator()(int row, int col) { return (&_11)[row * 4 + col]; }
  // Steps through the members as one run of 16 floats, so they must stay contiguous and in this
  // order. Row 3, column 1 is index 3 * 4 + 1 = 13, which is _42. Indices are not checked; both
  // must be 0 to 3.
  float operator()(int row, int col) const { return (&_11)[row * 4 + col]; }
  float* data() { return &_11; }
  // Points into the matrix itself, so it is valid only while the matrix lives. Matrix() in the
  // trace code reads all 16 floats through it.
  const float* data() const { return &_11; }
};

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

// The fixed underlying type keeps the field at four bytes in D3DLIGHT8. Zero has no name, so a
// zeroed light is of no valid type.
enum D3DLIGHTTYPE : uint32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

// Member order is the memory layout: 4 bytes of type, three 16-byte colours, two 12-byte vectors
// and seven floats make 104 bytes. Specular comes before Ambient, which matters when filling it by
// position.
struct D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};

// Each channel is cut to its low eight bits, not clamped, so 256 becomes 0. Channels (0xFF, 0x12,
// 0x34, 0x56) give 0xFF123456.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// ---------------------------------------------------------------- device records

constexpr D3DCOLOR D3DCOLOR_XRGB(uint32_t r, uint32_t g, uint32_t b) {
  // Forces alpha to opaque: (1, 2, 3) gives 0xFF010203.
  return D3DCOLOR_ARGB(0xFF, r, g, b);
}

struct D3DDISPLAYMODE {
  uint32_t Width;
  uint32_t Height;
  uint32_t RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  uint32_t BackBufferWidth;
  uint32_t BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  uint32_t BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  // Pointer-sized, so the offsets of the members after it differ between 32-bit and 64-bit builds.
  void* hDeviceWindow;  // a plat::HWND
  // Held as a 32-bit integer because a C++ bool is normally one byte and would shift the members
  // that follow.
  int32_t Windowed;     // BOOL
  int32_t EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  uint32_t Flags;
  uint32_t FullScreen_RefreshRateInHz;
  uint32_t FullScreen_PresentationInterval;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  uint32_t Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  uint32_t Width;
  uint32_t Height;
};

// Begins with the same five members, in the same order, as D3DINDEXBUFFER_DESC, then adds the
// vertex format.
struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  uint32_t Size;
  uint32_t FVF;
};

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  uint32_t Size;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which can exceed the width times the pixel size. Row y starts
  // at pBits plus y * Pitch bytes, so step by this and not by the width.
  int32_t Pitch;
  void* pBits;
};

// Two corners, not a corner and a size: the width is x2 - x1.
struct D3DRECT {
  int32_t x1, y1, x2, y2;
};

struct D3DVIEWPORT8 {
  uint32_t X;
  uint32_t Y;
  uint32_t Width;
  uint32_t Height;
  float MinZ;
  float MaxZ;
};

// The text is stored inline, so the record exceeds 1 KB and is better passed by reference. The two
// arrays fill 1024 bytes, which leaves DriverVersion aligned without padding.
struct D3DADAPTER_IDENTIFIER8 {
  char Driver[512];
  char Description[512];
  int64_t DriverVersion;
  uint32_t VendorId;
  uint32_t DeviceId;
  uint32_t SubSysId;
  uint32_t Revision;
  uint8_t DeviceIdentifier[16];
  uint32_t WHQLLevel;
};

// The capability record; the members the framework and the game read, in the order of the
// Windows record.
struct D3DCAPS8 {
  // Members are found by position in the Windows layout, so inserting or reordering one moves all
  // that follow.
  D3DDEVTYPE DeviceType;
  uint32_t AdapterOrdinal;
  uint32_t Caps;
  uint32_t Caps2;
  uint32_t Caps3;
  uint32_t PresentationIntervals;
  uint32_t CursorCaps;
  uint32_t DevCaps;
  uint32_t PrimitiveMiscCaps;
  uint32_t RasterCaps;
  uint32_t ZCmpCaps;
  uint32_t SrcBlendCaps;
  uint32_t DestBlendCaps;
  uint32_t AlphaCmpCaps;
  uint32_t ShadeCaps;
  uint32_t TextureCaps;
  uint32_t TextureFilterCaps;
  uint32_t CubeTextureFilterCaps;
  uint32_t VolumeTextureFilterCaps;
  uint32_t TextureAddressCaps;
  uint32_t VolumeTextureAddressCaps;
  uint32_t LineCaps;
  uint32_t MaxTextureWidth;
  uint32_t MaxTextureHeight;
  uint32_t MaxVolumeExtent;
  uint32_t MaxTextureRepeat;
  uint32_t MaxTextureAspectRatio;
  uint32_t MaxAnisotropy;
  float MaxVertexW;
  float GuardBandLeft;
  float GuardBandTop;
  float GuardBandRight;
  float GuardBandBottom;
  float ExtentsAdjust;
  uint32_t StencilCaps;
  uint32_t FVFCaps;
  uint32_t TextureOpCaps;
  uint32_t MaxTextureBlendStages;
  uint32_t MaxSimultaneousTextures;
  uint32_t VertexProcessingCaps;
  uint32_t MaxActiveLights;
  uint32_t MaxUserClipPlanes;
  uint32_t MaxVertexBlendMatrices;
  uint32_t MaxVertexBlendMatrixIndex;
  float MaxPointSize;
  uint32_t MaxPrimitiveCount;
  uint32_t MaxVertexIndex;
  uint32_t MaxStreams;
  uint32_t MaxStreamStride;
  uint32_t VertexShaderVersion;
  uint32_t MaxVertexShaderConst;
  uint32_t PixelShaderVersion;
  float MaxPixelShaderValue;
};
