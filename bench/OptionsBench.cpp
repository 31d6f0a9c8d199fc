// The options saved at the end of a run into a store that holds 20,000 other
// values (a store the patcher and other keys filled, or a hand-made one): one
// read and one write of the file, each linear in what it holds.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <string>

#include "engine/core/Options.h"
#include "platform/File.h"
#include "platform/Registry.h"

namespace {

constexpr int kOtherValues = 20000;

void BM_SaveOptionsAmong20000Values(benchmark::State& state) {
    const std::string path = BenchFolder("options") + "/registry.txt";
    std::string text = "qor-registry 1\n";
    for (int i = 0; i < kOtherValues; ++i)
        text += "dword\tSOFTWARE\\Brimholt\\Other\tValue" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    if (!platform::ReplaceWholeFile(path, text.data(), text.size())) {
        state.SkipWithError("the store cannot be written");
        return;
    }
    auto registry = platform::CreateFileRegistry(path);
    COptions options;
    options.LoadOptions(kOptionsKeyPath, *registry);
    for (auto _ : state) {
        options.gammaValue = options.gammaValue == 1.0f ? 1.5f : 1.0f;  // a change each time
        options.SaveOptions(*registry);
    }
    if (registry->GetDword("SOFTWARE\\Brimholt\\Other", "Value19999") != 19999u)
        state.SkipWithError("the other values were lost");
}
BENCHMARK(BM_SaveOptionsAmong20000Values)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
