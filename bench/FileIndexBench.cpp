// File index look-up over 100,000 names. Target: under 100 ns a look-up.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/FileIndex.h"
#include "platform/File.h"
#include "tools/PackageWriter.h"

namespace {

constexpr int kNames = 100000;

struct Folder {
    std::string path = BenchFolder("index");
    CFileIndex index;
    std::vector<std::string> names;

    Folder() {
        platform::CreateFolders(path);
        // The names live in one package; the list holds all 100,000 records.
        CPackageWriter pack("BENCH.DRP");
        for (int i = 0; i < kNames; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "DATA_%06d_MODEL.DRM", i);
            names.emplace_back(name);
            pack.Add(name, std::vector<uint8_t>{1, 2, 3, 4}, false);
        }
        pack.WritePackage(path);
        CPackageWriter::WriteList(path + "/PACKAGELIST.DRL", {&pack});
        index.SetBaseFolder(path);
        index.ScanFolder(".");
        index.LoadPackageList("PACKAGELIST.DRL");
    }
};

Folder& TheFolder() {
    static Folder f;
    return f;
}

void BM_FileIndexResolve(benchmark::State& state) {
    Folder& f = TheFolder();
    size_t i = 0;
    uint32_t offset = 0, size = 0;
    for (auto _ : state) {
        std::string_view p = f.index.ResolvePath(f.names[i].c_str(), &offset, &size);
        benchmark::DoNotOptimize(p);
        if (++i == f.names.size()) i = 0;  // the caller's name is hot; the table probe is not
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileIndexResolve);

void BM_FileIndexFindEntry(benchmark::State& state) {
    Folder& f = TheFolder();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.index.FindPackageEntry(f.names[i].c_str()));
        if (++i == f.names.size()) i = 0;  // the caller's name is hot; the table probe is not
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileIndexFindEntry);

}  // namespace

BENCHMARK_MAIN();
