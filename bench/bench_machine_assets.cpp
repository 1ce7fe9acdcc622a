// Cost of one machine's generated asset set (every texture in both sizes, every mesh and
// its picture): the generator makes seven of them at every build, one per thread.
#include <benchmark/benchmark.h>

#include <string>

#include "datagen/model/cabinet_layout.h"
#include "datagen/gen_machine_assets.h"
#include "datagen/machines/machine_source.h"

static void AssetSet(benchmark::State& state, const char* machine) {
  const auto src = dg::machine::Load(std::string(KK_SOURCE_DIR) + "/data/machines/" + machine + ".machine");
  const dg::cab::Layout layout = dg::cab::MakeLayout(src, 0);
  for (auto _ : state) benchmark::DoNotOptimize(dg::MachineAssetFiles(layout));
}

static void BM_ReelMachineAssetSet(benchmark::State& state) { AssetSet(state, "M1REEL3"); }
BENCHMARK(BM_ReelMachineAssetSet)->Unit(benchmark::kMillisecond);

static void BM_DiscMachineAssetSet(benchmark::State& state) { AssetSet(state, "M4DISC3"); }
BENCHMARK(BM_DiscMachineAssetSet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
