// The patcher's hot paths beside the system's own tools on the same bytes in
// the same run, taking turns (their targets are bench/Targets.tsv's rows):
//   CMd5File over a 1 GiB folder of 200 files   against md5sum
//   InflateDrz of 200 MB                        against python3 zlib.decompressobj
//   DownloadFile of 200 MB from nginx           against curl -s -o
//   a run at equal levels over 10,000 files
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "patcher/Md5File.h"
#include "patcher/PatchEngine.h"
#include "patcher/PatchStrings.h"
#include "platform/File.h"
#include "platform/Ini.h"
#include "platform/Md5.h"
#include "platform/MessageSink.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/servers/LocalHttpServer.h"
#include "tools/PatchServerFolder.h"

namespace fs = std::filesystem;

namespace {

// The measured sizes, or small ones in the smoke run of the test build (a
// gigabyte written under the sanitizers is minutes on a small machine).
const size_t kFolderFiles = static_cast<size_t>(BenchScale(200, 4));
const size_t kFolderFileSize = static_cast<size_t>(BenchScale((1 << 30) / 200, 4096));
const size_t kBigSize = static_cast<size_t>(BenchScale(200 * 1000 * 1000, 100 * 1000));
const int kManyFiles = BenchScale(10000, 50);

// Bytes that compress about as well as game packages do (a few to one).
std::vector<uint8_t> Bytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> d(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        d[i] = static_cast<uint8_t>((x >> 28) + ((i >> 6) & 0x30));
    }
    return d;
}

double Seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A command's seconds, or -1 when it failed.
double CommandSeconds(const std::string& cmd) {
    int rc = 0;
    const double t = Seconds([&] { rc = std::system(cmd.c_str()); });
    return rc == 0 ? t : -1;
}

// Everything the benchmarks share: the folders, nginx and a configured engine.
struct Bench {
    std::string root;
    std::string folder;  // 200 files of 1 GiB together
    std::string www;
    std::string game;
    std::unique_ptr<CLocalHttpServer> http;
    std::vector<uint8_t> big;

    Bench() {
        root = BenchFolder("patch");
        folder = root + "/folder";
        www = root + "/www";
        game = root + "/game";
        fs::create_directories(folder);
        fs::create_directories(www + "/patch");
        fs::create_directories(game);
        for (size_t i = 0; i < kFolderFiles; ++i) {
            std::vector<uint8_t> d = Bytes(kFolderFileSize, static_cast<uint32_t>(i));
            platform::WriteWholeFile(folder + "/F" + std::to_string(1000 + i), d.data(), d.size());
        }
        big = Bytes(kBigSize, 7);
        platform::WriteWholeFile(www + "/patch/BIG.DAT", big.data(), big.size());
        std::vector<uint8_t> packed = CompressDrz(big);
        platform::WriteWholeFile(root + "/BIG.DRP.DRZ", packed.data(), packed.size());
        http = std::make_unique<CLocalHttpServer>(www, root);
        http->Start();
        platform::SetRegistry(platform::CreateMemoryRegistry());
        platform::SetMessageHook([](const std::string&, const std::string&) {});
        platform::SetSpawnHook([](const std::string&, const std::vector<std::string>&) { return true; });
        WriteIni(game);
    }
    ~Bench() {
        http.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void WriteIni(const std::string& where) {
        platform::WriteWholeFile(where + "/MSG.DAT", "x", 1);
        std::string ini = where + "/VAZE.INI";
        platform::WriteProfileString("INFO", "PATCH_SERVER", "127.0.0.1:" + std::to_string(http->Port()), ini);
        platform::WriteProfileString("INFO", "ROOT_PATH", "patch", ini);
        platform::WriteProfileString("INFO", "LANGUAGE", "ENG", ini);
    }
    PatchFileEntry BigEntry() {
        if (bigEntry.name.empty()) {
            bigEntry.name = ".\\BIG.DAT";
            bigEntry.size = static_cast<uint32_t>(big.size());
            platform::Md5(big.data(), big.size(), bigEntry.md5);
        }
        return bigEntry;
    }
    PatchFileEntry bigEntry;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void DigestFolder() {
    for (const auto& e : platform::ListFolder(TheBench().folder)) {
        CMd5File digest(TheBench().folder + "/" + e.name);
        benchmark::DoNotOptimize(digest.Digest());
    }
}

// Each comparison takes turns: a turn of ours and a turn of the tool in every
// round, the order swapped from round to round, on the wall clock (the tools
// are other processes, and nginx serves from one of its own). Figures: the
// tool's time over ours (1 is as fast), median of the rounds, and each one's time.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::string& tool) {
    const int rounds = static_cast<int>(BenchIterations(5));
    for (auto _ : state) {
        const PairedSpeed p = MeasurePaired(rounds, [&] { return Seconds(ours); }, [&] { return CommandSeconds(tool); });
        if (p.speed <= 0) return state.SkipWithError(("the tool did not run: " + tool).c_str());
        state.counters["ratio"] = p.speed;
        state.counters["ours_s"] = p.oursSeconds;
        state.counters["tool_s"] = p.baselineSeconds;
    }
}

void BM_Md5FileAgainstMd5sum_1GiB_200Files(benchmark::State& state) {
    DigestFolder();  // into the page cache, as md5sum will find it
    Compare(state, DigestFolder, "md5sum " + TheBench().folder + "/* > /dev/null");
}
BENCHMARK(BM_Md5FileAgainstMd5sum_1GiB_200Files)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void InflateBig() {
    CNullPatchView view;
    CPatchEngine engine(kLanguageEnglish, view);
    engine.LoadPatchConfig("QOR", TheBench().root);
    PatchFileEntry e = TheBench().BigEntry();
    e.name = ".\\BIG.DRP";
    // InflateDrz deletes nothing: the packed file stays for the next round.
    if (!engine.InflateDrz(TheBench().root + "/BIG.DRP.DRZ", e)) std::fprintf(stderr, "%s\n", engine.ErrorText().c_str());
}

void BM_InflateDrzAgainstPythonZlib_200MB(benchmark::State& state) {
    Bench& b = TheBench();
    b.WriteIni(b.root);
    const std::string python =
        "/usr/bin/python3 -c \"import zlib,sys\nd=zlib.decompressobj()\nf=open(sys.argv[1],'rb')\n"
        "o=open(sys.argv[2],'wb')\nwhile True:\n b=f.read(262144)\n if not b: break\n"
        " o.write(d.decompress(b))\no.write(d.flush())\" " +
        b.root + "/BIG.DRP.DRZ " + b.root + "/py.out";
    Compare(state, InflateBig, python);
}
BENCHMARK(BM_InflateDrzAgainstPythonZlib_200MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void DownloadBig() {
    CNullPatchView view;
    CPatchEngine engine(kLanguageEnglish, view);
    engine.LoadPatchConfig("QOR", TheBench().game);
    engine.ConnectPatchServer();
    PatchFileEntry e = TheBench().BigEntry();
    if (!engine.DownloadFile(e, CPatchEngine::kListedFile)) std::fprintf(stderr, "%s\n", engine.ErrorText().c_str());
}

void BM_DownloadFileAgainstCurl_200MB(benchmark::State& state) {
    Bench& b = TheBench();
    Compare(state, DownloadBig,
            "curl -s -o " + b.root + "/curl.out http://127.0.0.1:" + std::to_string(b.http->Port()) + "/patch/BIG.DAT");
}
BENCHMARK(BM_DownloadFileAgainstCurl_200MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 10,000 listed files, all present, levels equal: only the key files are digested.
struct ManyFiles {
    std::string version, game, www;
    std::unique_ptr<CLocalHttpServer> http;
    ManyFiles() {
        Bench& b = TheBench();
        version = b.root + "/many";
        www = b.root + "/many-www";
        game = b.root + "/many-game";
        fs::create_directories(www);
        fs::create_directories(b.root + "/many-work");
        http = std::make_unique<CLocalHttpServer>(www, b.root + "/many-work");
        http->Start();
        for (int i = 0; i < kManyFiles; ++i) {
            std::string dir = version + "/D" + std::to_string(i / 500);
            fs::create_directories(dir);
            std::string content = "file " + std::to_string(i);
            platform::WriteWholeFile(dir + "/F" + std::to_string(i) + ".DAT", content.data(), content.size());
        }
        platform::WriteWholeFile(version + "/QORPatch.run", "#!/bin/sh\n", 10);
        platform::WriteWholeFile(version + "/QOR.exe", "#!/bin/sh\n", 10);
        platform::WriteWholeFile(version + "/MSG.DAT", "x", 1);
        std::string ini = version + "/VAZE.INI";
        platform::WriteProfileString("INFO", "PATCH_SERVER", "127.0.0.1:" + std::to_string(http->Port()), ini);
        platform::WriteProfileString("INFO", "ROOT_PATH", "patch", ini);
        platform::WriteProfileString("INFO", "LANGUAGE", "ENG", ini);
        MakePatchServerFolder(version, www, "patch", 5);
        fs::copy(version, game, fs::copy_options::recursive);
        platform::TheRegistry().SetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey", 5);
    }
};

void BM_EqualLevelRun_10000Files(benchmark::State& state) {
    static ManyFiles many;
    for (auto _ : state) {
        CNullPatchView view;
        CPatchEngine engine(kLanguageEnglish, view);
        engine.LoadPatchConfig("QOR", many.game);
        engine.SetReady();
        engine.StartWorker();
        engine.WaitWorker();
        if (!(engine.Flags() & PATCH_FLAG_FINISHED)) state.SkipWithError(engine.ErrorText().c_str());
    }
}
BENCHMARK(BM_EqualLevelRun_10000Files)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheBench();  // the folders and the server are made before any clock runs
    TheBench().BigEntry();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
