/*
 * Turns enciphered picture files into textures on the engine's device, along two paths.
 * LoadTexture reads, deciphers and decodes in one call through TextureFromStream.
 * MakeDetachedPictureTexture does the file and decoding work without a device, and AdoptTexture
 * later ties its result to the engine's device. Both paths end by filling the same TKXTexture
 * record.
 */
#include "framework/u_texture.h"

#include <algorithm>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "platform/dx_texture.h"
#include "platform/files.h"

using namespace plat;

Result LoadTexture(const std::string& FileName, D3DCOLOR ColorKey, int32_t MipLevels, TKXTexture& Tex,
                   uint8_t Direction, int32_t Seed, bool TableMode, bool UseNameSeed) {
  TEncrypt local;
  TEncrypt& cipher = Encrypt ? *Encrypt : local;
  if (UseNameSeed) Seed = cipher.NameSeed(FileName, Seed, false);
  // A missing file throws here, before Tex is touched, so its old texture stays.
  std::vector<uint8_t> stream = ReadFile(FileName);
  cipher.ProcessStream(stream, Direction, TableMode, Seed);
  return TextureFromStream(stream, static_cast<int32_t>(stream.size()), ColorKey, Tex, MipLevels);
}

Result TextureFromStream(const std::vector<uint8_t>& Stream, int32_t Size, D3DCOLOR ColorKey, TKXTexture& Tex,
                         int32_t MipLevels) {
  // Negative sizes are caught before the cast, which would turn -1 into a huge number and so
  // select the whole stream; Size 500 on a 300 byte stream reads 300.
  size_t size = Size < 0 ? 0 : std::min(static_cast<size_t>(Size), Stream.size());
  Tex.Texture = nullptr;
  Device* device = Engine ? Engine->Device.get() : nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  D3DXIMAGE_INFO info;
  TexturePtr tex;
  // Managed textures keep a system memory copy, so they outlive a device reset without being
  // loaded again.
  Result r = D3DXCreateTextureFromFileInMemoryEx(device, Stream.data(), size, 0, 0,
                                                 static_cast<uint32_t>(MipLevels), 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                 ColorKey, &info, &tex);
  if (Failed(r)) return r;
  Tex.Texture = std::move(tex);
  Tex.Width = static_cast<int32_t>(info.Width);
  Tex.Height = static_cast<int32_t>(info.Height);
  Tex.Format = info.Format;
  return r;
}

Result AdoptTexture(const TexturePtr& Texture, const D3DXIMAGE_INFO& Info, TKXTexture& Tex) {
  Tex.Texture = nullptr;
  Device* device = Engine ? Engine->Device.get() : nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  if (!Texture || Texture->Owner() != device) {
    Result r = device->AdoptTexture(Texture);
    if (Failed(r)) return r;
    // To the device at once, as a managed texture made on it goes (see dx_texture).
    if (Texture->Pool() == D3DPOOL_MANAGED) Texture->PreLoad();
  }
  Tex.Texture = Texture;
  Tex.Width = static_cast<int32_t>(Info.Width);
  Tex.Height = static_cast<int32_t>(Info.Height);
  Tex.Format = Info.Format;
  return S_OK;
}

TexturePtr MakeDetachedPictureTexture(const std::string& FileName, int32_t Seed, uint32_t MipLevels,
                                      D3DXIMAGE_INFO& Info) {
  // Everything thrown, by the file or the decoder, becomes nullptr, because an exception that
  // escapes a worker thread's function ends the program.
  try {
    if (!FileExists(FileName)) return nullptr;
    const std::vector<uint8_t> bytes = LoadDecipheredFile(FileName, Seed);
    DecodedPicture picture;
    TexturePtr texture;
    // The picture is moved from in the second call, which runs only when decoding succeeded.
    if (Failed(DecodePicture(bytes.data(), bytes.size(), picture)) ||
        Failed(D3DXCreateDetachedTextureFromPicture(std::move(picture), MipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                    0, &Info, &texture)))
      return nullptr;
    return texture;
  } catch (...) {
    return nullptr;
  }
}
