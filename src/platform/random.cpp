/*
 * Steps the shared generator state and scales it to a range, or reseeds it from the system clock.
 */
#include "platform/random.h"

#include <chrono>

namespace plat {

int32_t Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  // With a new seed of 0x80000000 and n = 6 the upper half is 3.
  const uint64_t product = static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n);
  return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

void Randomize() {
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
  RandSeed = static_cast<uint32_t>(msOfDay < 0 ? msOfDay + 24LL * 60 * 60 * 1000 : msOfDay);
}

}  // namespace plat
