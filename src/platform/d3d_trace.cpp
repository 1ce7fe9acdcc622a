/*
 * Turns Direct3D 8 enums, flag words, state values and structs into short strings. Tables of
 * value/name pairs feed two helpers: Lookup for values that exclude one another, and Flags for
 * words whose bits combine. A value with no table entry falls back to a number, so a caller gets
 * text for it too. The meaning of a state's value depends on the state, so the value functions
 * take both and pick the table from the state. Struct printers are built from Num, which fixes the
 * float format in one place. The only shared data is constant tables, so calls can come in any
 * order.
 */
#include "platform/d3d_trace.h"

#include <cstdio>

namespace plat::trace {
namespace {

// One table row. The name is a bare pointer that the row does not own; the tables here point it at
// string literals, which live as long as the program.
struct Name {
  uint32_t value;
  const char* name;
};

// Scans from the front and returns the first match, so if two rows held the same value the earlier
// name would win. A miss gives the number in decimal: with the light types, 1 gives "POINT" and 7
// gives "7". The array is taken by reference so that its length N is deduced; a plain pointer to a
// table would not compile.
template <size_t N>
std::string Lookup(const Name (&table)[N], uint32_t v) {
  for (const Name& n : table)
    if (n.value == v) return n.name;
  return std::to_string(v);
}

// Joins the names of the set bits with '|', in table order rather than bit order. Any shared bit
// counts as a match, so rows must be single-bit values; a zero row would never match. With the
// clear flags, $B gives "TARGET|ZBUFFER|$8".
template <size_t N>
std::string Flags(const Name (&table)[N], uint32_t v) {
  // Without this case an empty flag word would give an empty string, which would leave a gap in
  // the text.
  if (v == 0) return "0";
  std::string s;
  for (const Name& n : table) {
    if (v & n.value) {
      if (!s.empty()) s += '|';
      s += n.name;
      // Taking out each named bit leaves only the unnamed ones for the hex tail below; otherwise
      // named bits would be printed twice.
      v &= ~n.value;
    }
  }
  if (v) {
    if (!s.empty()) s += '|';
    s += Hex(v);
  }
  return s;
}

// Formats outside this list, such as the DXT compressed ones, print as decimal numbers.
const Name kFormats[] = {
    {D3DFMT_UNKNOWN, "UNKNOWN"},   {D3DFMT_R8G8B8, "R8G8B8"},     {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"}, {D3DFMT_R5G6B5, "R5G6B5"},     {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"}, {D3DFMT_A4R4G4B4, "A4R4G4B4"}, {D3DFMT_D16, "D16"},
    {D3DFMT_D15S1, "D15S1"},       {D3DFMT_D24X8, "D24X8"},       {D3DFMT_D24S8, "D24S8"},
    {D3DFMT_D24X4S4, "D24X4S4"},   {D3DFMT_D32, "D32"},           {D3DFMT_INDEX16, "INDEX16"},
    {D3DFMT_INDEX32, "INDEX32"}};

// Supplies names only. A state added here still has its value printed in decimal until
// RenderStateValue gets a case for it.
const Name kRenderStates[] = {
    {D3DRS_ZENABLE, "ZENABLE"},
    {D3DRS_FILLMODE, "FILLMODE"},
    {D3DRS_SHADEMODE, "SHADEMODE"},
    {D3DRS_ZWRITEENABLE, "ZWRITEENABLE"},
    {D3DRS_ALPHATESTENABLE, "ALPHATESTENABLE"},
    {D3DRS_LASTPIXEL, "LASTPIXEL"},
    {D3DRS_SRCBLEND, "SRCBLEND"},
    {D3DRS_DESTBLEND, "DESTBLEND"},
    {D3DRS_CULLMODE, "CULLMODE"},
    {D3DRS_ZFUNC, "ZFUNC"},
    {D3DRS_ALPHAREF, "ALPHAREF"},
    {D3DRS_ALPHAFUNC, "ALPHAFUNC"},
    {D3DRS_DITHERENABLE, "DITHERENABLE"},
    {D3DRS_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
    {D3DRS_FOGENABLE, "FOGENABLE"},
    {D3DRS_SPECULARENABLE, "SPECULARENABLE"},
    {D3DRS_TEXTUREFACTOR, "TEXTUREFACTOR"},
    {D3DRS_CLIPPING, "CLIPPING"},
    {D3DRS_LIGHTING, "LIGHTING"},
    {D3DRS_AMBIENT, "AMBIENT"},
    {D3DRS_COLORVERTEX, "COLORVERTEX"},
    {D3DRS_LOCALVIEWER, "LOCALVIEWER"},
    {D3DRS_NORMALIZENORMALS, "NORMALIZENORMALS"},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DIFFUSEMATERIALSOURCE"},
    {D3DRS_SPECULARMATERIALSOURCE, "SPECULARMATERIALSOURCE"},
    {D3DRS_AMBIENTMATERIALSOURCE, "AMBIENTMATERIALSOURCE"},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EMISSIVEMATERIALSOURCE"},
    {D3DRS_MULTISAMPLEANTIALIAS, "MULTISAMPLEANTIALIAS"},
    {D3DRS_COLORWRITEENABLE, "COLORWRITEENABLE"},
    {D3DRS_BLENDOP, "BLENDOP"},
};

// Direct3D 8 keeps filter and address modes among the texture stage states, which is why they sit
// beside the colour and alpha operations here. How each value reads is decided in StageStateValue.
const Name kStageStates[] = {
    {D3DTSS_COLOROP, "COLOROP"},
    {D3DTSS_COLORARG1, "COLORARG1"},
    {D3DTSS_COLORARG2, "COLORARG2"},
    {D3DTSS_ALPHAOP, "ALPHAOP"},
    {D3DTSS_ALPHAARG1, "ALPHAARG1"},
    {D3DTSS_ALPHAARG2, "ALPHAARG2"},
    {D3DTSS_TEXCOORDINDEX, "TEXCOORDINDEX"},
    {D3DTSS_ADDRESSU, "ADDRESSU"},
    {D3DTSS_ADDRESSV, "ADDRESSV"},
    {D3DTSS_MAGFILTER, "MAGFILTER"},
    {D3DTSS_MINFILTER, "MINFILTER"},
    {D3DTSS_MIPFILTER, "MIPFILTER"},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TEXTURETRANSFORMFLAGS"},
};

const Name kOps[] = {{D3DTOP_DISABLE, "DISABLE"},         {D3DTOP_SELECTARG1, "SELECTARG1"},
                     {D3DTOP_SELECTARG2, "SELECTARG2"},   {D3DTOP_MODULATE, "MODULATE"},
                     {D3DTOP_MODULATE2X, "MODULATE2X"},   {D3DTOP_MODULATE4X, "MODULATE4X"},
                     {D3DTOP_ADD, "ADD"},                 {D3DTOP_ADDSIGNED, "ADDSIGNED"},
                     {D3DTOP_SUBTRACT, "SUBTRACT"},       {D3DTOP_BLENDDIFFUSEALPHA, "BLENDDIFFUSEALPHA"},
                     {D3DTOP_BLENDTEXTUREALPHA, "BLENDTEXTUREALPHA"}};

const Name kBlends[] = {{D3DBLEND_ZERO, "ZERO"},
                        {D3DBLEND_ONE, "ONE"},
                        {D3DBLEND_SRCCOLOR, "SRCCOLOR"},
                        {D3DBLEND_INVSRCCOLOR, "INVSRCCOLOR"},
                        {D3DBLEND_SRCALPHA, "SRCALPHA"},
                        {D3DBLEND_INVSRCALPHA, "INVSRCALPHA"},
                        {D3DBLEND_DESTALPHA, "DESTALPHA"},
                        {D3DBLEND_INVDESTALPHA, "INVDESTALPHA"},
                        {D3DBLEND_DESTCOLOR, "DESTCOLOR"},
                        {D3DBLEND_INVDESTCOLOR, "INVDESTCOLOR"},
                        {D3DBLEND_SRCALPHASAT, "SRCALPHASAT"}};

const Name kCmp[] = {{D3DCMP_NEVER, "NEVER"},     {D3DCMP_LESS, "LESS"},       {D3DCMP_EQUAL, "EQUAL"},
                     {D3DCMP_LESSEQUAL, "LESSEQUAL"}, {D3DCMP_GREATER, "GREATER"}, {D3DCMP_NOTEQUAL, "NOTEQUAL"},
                     {D3DCMP_GREATEREQUAL, "GREATEREQUAL"}, {D3DCMP_ALWAYS, "ALWAYS"}};

const Name kCull[] = {{D3DCULL_NONE, "NONE"}, {D3DCULL_CW, "CW"}, {D3DCULL_CCW, "CCW"}};
const Name kFill[] = {{D3DFILL_POINT, "POINT"}, {D3DFILL_WIREFRAME, "WIREFRAME"}, {D3DFILL_SOLID, "SOLID"}};
// Shared by the four material source states (diffuse, specular, ambient, emissive), which take the
// same set of values.
const Name kMcs[] = {{D3DMCS_MATERIAL, "MATERIAL"}, {D3DMCS_COLOR1, "COLOR1"}, {D3DMCS_COLOR2, "COLOR2"}};
const Name kFilters[] = {{D3DTEXF_NONE, "NONE"}, {D3DTEXF_POINT, "POINT"}, {D3DTEXF_LINEAR, "LINEAR"},
                         {D3DTEXF_ANISOTROPIC, "ANISOTROPIC"}};
const Name kAddress[] = {{D3DTADDRESS_WRAP, "WRAP"}, {D3DTADDRESS_MIRROR, "MIRROR"}, {D3DTADDRESS_CLAMP, "CLAMP"},
                         {D3DTADDRESS_BORDER, "BORDER"}};

// A texture argument packs one source number in its low bits with modifier bits above it. Flags
// would not work here, because DIFFUSE is zero and the sources are numbers, not bits. So the
// source is masked out and looked up, then the modifiers are appended: TEXTURE with the complement
// bit gives "TEXTURE|COMPLEMENT".
std::string Arg(uint32_t v) {
  static const Name sources[] = {{D3DTA_DIFFUSE, "DIFFUSE"}, {D3DTA_CURRENT, "CURRENT"}, {D3DTA_TEXTURE, "TEXTURE"},
                                 {D3DTA_TFACTOR, "TFACTOR"}, {D3DTA_SPECULAR, "SPECULAR"}};
  std::string s = Lookup(sources, v & D3DTA_SELECTMASK);
  if (v & D3DTA_COMPLEMENT) s += "|COMPLEMENT";
  if (v & D3DTA_ALPHAREPLICATE) s += "|ALPHAREPLICATE";
  return s;
}

}  // namespace

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  std::string s = buf;
  // Negative zero compares equal to zero but prints with a sign. Folding it keeps equal values
  // from giving different text, for instance in matrices where a zero was negated.
  if (s == "-0") s = "0";
  return s;
}

// Upper-case digits without padding, after a '$': 255 gives "$FF". The longest result is nine
// characters plus the terminator, which fits the buffer.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%X", v);
  return buf;
}

std::string ResultName(Result r) {
  switch (r) {
    case S_OK: return "OK";
    case D3DERR_DEVICELOST: return "DEVICELOST";
    case D3DERR_DEVICENOTRESET: return "DEVICENOTRESET";
    case D3DERR_INVALIDCALL: return "INVALIDCALL";
    case D3DERR_NOTAVAILABLE: return "NOTAVAILABLE";
    case E_FAIL: return "E_FAIL";
    // The cast keeps the 32-bit pattern, so a failure code shows its high bit as a leading 8 or
    // above instead of a minus sign. Other success codes land here too: 1 gives "$1".
    default: return Hex(static_cast<uint32_t>(r));
  }
}

std::string FormatName(D3DFORMAT f) { return Lookup(kFormats, f); }

std::string PoolName(D3DPOOL p) {
  static const Name pools[] = {{D3DPOOL_DEFAULT, "DEFAULT"}, {D3DPOOL_MANAGED, "MANAGED"},
                               {D3DPOOL_SYSTEMMEM, "SYSTEMMEM"}, {D3DPOOL_SCRATCH, "SCRATCH"}};
  return Lookup(pools, p);
}

// Usage bits combine, so this goes through Flags: no usage gives "0", and bits without a name
// follow in hex.
std::string UsageName(uint32_t usage) {
  static const Name u[] = {{D3DUSAGE_RENDERTARGET, "RENDERTARGET"}, {D3DUSAGE_DEPTHSTENCIL, "DEPTHSTENCIL"},
                           {D3DUSAGE_WRITEONLY, "WRITEONLY"},       {D3DUSAGE_SOFTWAREPROCESSING, "SOFTWAREPROCESSING"},
                           {D3DUSAGE_DONOTCLIP, "DONOTCLIP"},       {D3DUSAGE_POINTS, "POINTS"},
                           {D3DUSAGE_DYNAMIC, "DYNAMIC"}};
  return Flags(u, usage);
}

std::string LockFlagsName(uint32_t flags) {
  static const Name l[] = {{D3DLOCK_READONLY, "READONLY"}, {D3DLOCK_NOSYSLOCK, "NOSYSLOCK"},
                           {D3DLOCK_NOOVERWRITE, "NOOVERWRITE"}, {D3DLOCK_DISCARD, "DISCARD"}};
  return Flags(l, flags);
}

std::string ClearFlagsName(uint32_t flags) {
  static const Name c[] = {{D3DCLEAR_TARGET, "TARGET"}, {D3DCLEAR_ZBUFFER, "ZBUFFER"}, {D3DCLEAR_STENCIL, "STENCIL"}};
  return Flags(c, flags);
}

std::string PrimitiveName(D3DPRIMITIVETYPE t) {
  static const Name p[] = {{D3DPT_POINTLIST, "POINTLIST"},         {D3DPT_LINELIST, "LINELIST"},
                           {D3DPT_LINESTRIP, "LINESTRIP"},         {D3DPT_TRIANGLELIST, "TRIANGLELIST"},
                           {D3DPT_TRIANGLESTRIP, "TRIANGLESTRIP"}, {D3DPT_TRIANGLEFAN, "TRIANGLEFAN"}};
  return Lookup(p, t);
}

// The texture transforms are consecutive values, so the stage number is the distance from
// D3DTS_TEXTURE0: three above it gives "TEXTURE3". Values outside the tested ones print in
// decimal.
std::string TransformName(D3DTRANSFORMSTATETYPE t) {
  if (t == D3DTS_WORLD) return "WORLD";
  if (t == D3DTS_VIEW) return "VIEW";
  if (t == D3DTS_PROJECTION) return "PROJECTION";
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return "TEXTURE" + std::to_string(t - D3DTS_TEXTURE0);
  return std::to_string(t);
}

std::string RenderStateName(D3DRENDERSTATETYPE s) { return Lookup(kRenderStates, s); }

// Only states whose values are enums or packed colours have a case. Switches, counts and other
// plain numbers take the default and print in decimal.
std::string RenderStateValue(D3DRENDERSTATETYPE s, uint32_t v) {
  switch (s) {
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: return Lookup(kBlends, v);
    case D3DRS_ALPHAFUNC:
    case D3DRS_ZFUNC: return Lookup(kCmp, v);
    case D3DRS_CULLMODE: return Lookup(kCull, v);
    case D3DRS_FILLMODE: return Lookup(kFill, v);
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE: return Lookup(kMcs, v);
    case D3DRS_AMBIENT:
    case D3DRS_TEXTUREFACTOR: {
      char buf[16];
      // Padding to eight digits keeps each ARGB channel in a fixed place: opaque blue reads
      // "ff0000ff" and transparent blue "000000ff". Unlike Hex, this form has no '$' and uses
      // lower case.
      std::snprintf(buf, sizeof buf, "%08x", v);
      return buf;
    }
    default: return std::to_string(v);
  }
}

std::string StageStateName(D3DTEXTURESTAGESTATETYPE s) { return Lookup(kStageStates, s); }

// The same scheme as RenderStateValue, but some values here pack two things in one word and have
// to be split before lookup.
std::string StageStateValue(D3DTEXTURESTAGESTATETYPE s, uint32_t v) {
  switch (s) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP: return Lookup(kOps, v);
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2: return Arg(v);
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER: return Lookup(kFilters, v);
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV: return Lookup(kAddress, v);
    case D3DTSS_TEXTURETRANSFORMFLAGS: {
      static const Name f[] = {{D3DTTFF_DISABLE, "DISABLE"}, {D3DTTFF_COUNT1, "COUNT1"}, {D3DTTFF_COUNT2, "COUNT2"},
                               {D3DTTFF_COUNT3, "COUNT3"},   {D3DTTFF_COUNT4, "COUNT4"}};
      // The coordinate count sits in the low byte and the projected flag above it. Without the
      // mask a projected value would miss the table and print as a number; with it, COUNT2 plus
      // the flag gives "COUNT2|PROJECTED".
      std::string r = Lookup(f, v & 0xFF);
      if (v & D3DTTFF_PROJECTED) r += "|PROJECTED";
      return r;
    }
    case D3DTSS_TEXCOORDINDEX: {
      static const Name t[] = {{D3DTSS_TCI_PASSTHRU, "PASSTHRU"}, {D3DTSS_TCI_CAMERASPACENORMAL, "CAMERASPACENORMAL"},
                               {D3DTSS_TCI_CAMERASPACEPOSITION, "CAMERASPACEPOSITION"},
                               {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, "CAMERASPACEREFLECTIONVECTOR"}};
      // The upper half selects how coordinates are generated, the lower half is the coordinate set
      // index. A plain 1 gives "PASSTHRU|1", since passthrough is zero in the upper half.
      return Lookup(t, v & 0xFFFF0000u) + "|" + std::to_string(v & 0xFFFF);
    }
    default: return std::to_string(v);
  }
}

std::string Matrix(const D3DMATRIX& m) {
  std::string s;
  const float* f = m.data();
  for (int i = 0; i < 16; ++i) {
    // Nothing goes before the first element; a bar goes before elements 4, 8 and 12, where a new
    // row starts. Identity begins "1 0 0 0 | 0 1 0 0".
    if (i) s += (i % 4 == 0) ? " | " : " ";
    s += Num(f[i]);
  }
  return s;
}

std::string Colour(const D3DCOLORVALUE& c) {
  return "(" + Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + "," + Num(c.a) + ")";
}

// Prints the same fields for each light type, so a directional light still shows a position and a
// range. Ambient comes before specular in the text, the reverse of their order in D3DLIGHT8.
std::string Light(const D3DLIGHT8& l) {
  static const Name types[] = {{D3DLIGHT_POINT, "POINT"}, {D3DLIGHT_SPOT, "SPOT"},
                               {D3DLIGHT_DIRECTIONAL, "DIRECTIONAL"}};
  return Lookup(types, l.Type) + " diffuse" + Colour(l.Diffuse) + " ambient" + Colour(l.Ambient) + " specular" +
         Colour(l.Specular) + " pos(" + Num(l.Position.x) + "," + Num(l.Position.y) + "," + Num(l.Position.z) +
         ") dir(" + Num(l.Direction.x) + "," + Num(l.Direction.y) + "," + Num(l.Direction.z) + ") range " +
         Num(l.Range) + " att(" + Num(l.Attenuation0) + "," + Num(l.Attenuation1) + "," + Num(l.Attenuation2) + ")";
}

std::string Material(const D3DMATERIAL8& m) {
  return "diffuse" + Colour(m.Diffuse) + " ambient" + Colour(m.Ambient) + " specular" + Colour(m.Specular) +
         " emissive" + Colour(m.Emissive) + " power " + Num(m.Power);
}

}  // namespace plat::trace
