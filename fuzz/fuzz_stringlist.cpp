// The list reader and the strict conversions on arbitrary bytes: no crash, and what is
// read is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/u_Encrypt.h"
#include "platform/text.h"

// A first byte of 0x12 gives the seed 0x12121212. Empty input takes seed 1, because data[0] must
// not be read then. CryptMemory is called directly, so seed 0 is run through the cipher as well,
// whereas ProcessStream would skip it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  TEncrypt cipher;
  std::vector<uint8_t> plain = bytes;
  cipher.CryptMemory(plain, 1, false, size > 0 ? static_cast<int32_t>(uint32_t{data[0]} * 0x01010101u) : 1);
  cipher.CryptMemory(plain, 0, false, size > 0 ? static_cast<int32_t>(uint32_t{data[0]} * 0x01010101u) : 1);
  // Direction 1 subtracts the key stream and direction 0 adds the same one back, so the bytes must
  // match again.
  if (plain != bytes) __builtin_trap();

  plat::StringList list;
  list.LoadFromBytes(bytes);
  plat::StringList again;
  again.SetText(list.Text());
  if (!(again == list)) __builtin_trap();

  for (const auto& line : list) {
    int32_t i = 0;
    int64_t i64 = 0;
    int8_t i8 = 0;
    uint32_t u32 = 0;
    double d = 0;
    bool b = false;
    plat::TryStrToInt(line, i);
    plat::TryStrToInt64(line, i64);
    plat::TryStrToIntT(line, i8);
    plat::TryStrToIntT(line, u32);
    if (plat::TryStrToFloat(line, d)) (void)plat::Round(d);
    plat::TryStrToBool(line, b);
    std::string cp;
    plat::TryUtf8ToCp1252(line, cp);
    std::string back;
    // A line may hold any bytes, so the conversion to UTF-8 and back has to be lossless.
    if (!plat::TryUtf8ToCp1252(plat::Cp1252ToUtf8(line), back) || back != line) __builtin_trap();
    (void)plat::Trim(line);
  }
  return 0;
}
