// Result codes in place of Windows HRESULTs: 0 success, negative failure.
// Only the codes the game and framework name exist here.
#pragma once
#include <cstdint>

namespace plat {

using Result = int32_t;

constexpr Result MakeResult(uint32_t v) { return static_cast<Result>(v); }

constexpr Result S_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result E_FAIL = MakeResult(0x80004005u);
constexpr Result E_OUTOFMEMORY = MakeResult(0x8007000Eu);
constexpr Result E_INVALIDARG = MakeResult(0x80070057u);
constexpr Result CO_E_NOTINITIALIZED = MakeResult(0x800401F0u);
constexpr Result D3DERR_DEVICELOST = MakeResult(0x88760868u);
constexpr Result D3DERR_DEVICENOTRESET = MakeResult(0x88760869u);
constexpr Result D3DERR_NOTAVAILABLE = MakeResult(0x8876086Au);
constexpr Result D3DERR_INVALIDCALL = MakeResult(0x8876086Cu);
constexpr Result DIERR_INPUTLOST = MakeResult(0x8007001Eu);
constexpr Result DSERR_BUFFERLOST = MakeResult(0x88780096u);

constexpr bool Succeeded(Result r) { return r >= 0; }
constexpr bool Failed(Result r) { return r < 0; }

}  // namespace plat
