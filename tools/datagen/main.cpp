// kk_datagen: writes the complete demo DATAS folder.
//   kk_datagen --data <data sources> --out <DATAS folder> [--manifest <file>]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "datagen/datagen.h"

int main(int argc, char** argv) {
  std::string data, out, manifest;
  // Arguments are taken as flag and value pairs, so a trailing flag without a value is not looked
  // at, and an unknown flag is skipped along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--manifest")) manifest = argv[i + 1];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: kk_datagen --data DIR --out DATAS [--manifest FILE]\n");
    return 2;
  }
  // An exception in one call skips those after it, so the manifest path is handed on only once
  // RunAll has returned.
  try {
    dg::SetDataDir(data);
    dg::BeginOutput(out);
    dg::RunAll();
    dg::FinishOutput(manifest);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kk_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
