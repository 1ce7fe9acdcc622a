// Text forms of device calls and values for the recording trace.
#pragma once
#include <cstdint>
#include <string>

#include "platform/d3d_types.h"
#include "platform/result_codes.h"

namespace plat::trace {

std::string Num(float v);  // shortest form: "1", "0.25", "-3.5e-05"
std::string Hex(uint32_t v);
std::string ResultName(Result r);
std::string FormatName(D3DFORMAT f);
std::string PoolName(D3DPOOL p);
std::string UsageName(uint32_t usage);
std::string LockFlagsName(uint32_t flags);
std::string ClearFlagsName(uint32_t flags);
std::string PrimitiveName(D3DPRIMITIVETYPE t);
std::string TransformName(D3DTRANSFORMSTATETYPE t);
std::string RenderStateName(D3DRENDERSTATETYPE s);
std::string RenderStateValue(D3DRENDERSTATETYPE s, uint32_t v);
std::string StageStateName(D3DTEXTURESTAGESTATETYPE s);
std::string StageStateValue(D3DTEXTURESTAGESTATETYPE s, uint32_t v);
std::string Matrix(const D3DMATRIX& m);  // "a b c d | e f g h | ..." row by row
std::string Colour(const D3DCOLORVALUE& c);
std::string Light(const D3DLIGHT8& l);
std::string Material(const D3DMATERIAL8& m);

}  // namespace plat::trace
