// libFuzzer target: the machine definition reader on arbitrary (deciphered) text.
// Every input must end in a good read or a reported error of the file, never in a
// crash or a read outside a list or array.
#include <sanitizer/common_interface_defs.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {
int realStderr = -1;
int devNull = -1;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KK_HEADLESS", "1", 1);  // error boxes become one line on stderr
  // Those lines are muted while the reader runs; sanitizer reports keep the real stderr.
  realStderr = dup(2);
  devNull = open("/dev/null", O_WRONLY);
  if (realStderr >= 0) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(realStderr)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::StringList lines;
  lines.LoadFromBytes(std::vector<uint8_t>(data, data + size));
  // Start from a stored state the reader must cope with: a bet level beyond the eight.
  Machine.BetLevel = 9;
  TMenuText text;
  std::string title;
  if (devNull >= 0) dup2(devNull, 2);
  text.ReadMachineLines(lines, "Machines\\FUZZ.txt", title);
  if (realStderr >= 0) dup2(realStderr, 2);
  if (Extra.Counters.size() != Extra.CounterCount || Extra.Values.size() != Extra.ValueCount) std::abort();
  return 0;
}
