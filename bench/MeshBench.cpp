// Hot paths of animated models. Targets: processor skinning of 10,000
// vertices with 4 influences under 0.3 ms; sampling 60 tracks under 10
// microseconds, 200 objects of 60 tracks under 2 ms; loading a 50,000-vertex
// mesh from a package under 10 ms.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <string>
#include <vector>

#include "engine/render/AnimationResource.h"
#include "engine/render/MeshResource.h"
#include "engine/resource/ResourceManager.h"
#include "platform/File.h"
#include "platform/GfxRecordingDevice.h"
#include "tools/AnimationWriter.h"
#include "tools/MeshWriter.h"
#include "tools/PackageWriter.h"

using namespace platform;

namespace {

void BM_ProcessorSkinning10kVertices4Influences(benchmark::State& state) {
    CGfxRecordingDevice device;
    // 99 by 99 cells give 100 by 100 = 10,000 vertices, each with 4 influences, which is the count
    // in the skinning target.
    MeshFilePart data = MakeSkinnedGridPart("SKIN", 99, 99, 4, {0, 1});  // 100 x 100 vertices
    CSoftSkinMeshPart part(&device);
    uint32_t n = static_cast<uint32_t>(data.vertices.size());
    // The index count is three per triangle of the grid.
    part.Setup(n, data.triangleCount * 3, 0, sizeof(MeshVertex32), kFvfMesh32);
    part.source.resize(n);
    // Each source vertex takes its position, normal and four influences from the grid. Bone
    // indices are stored as floats beside the weights.
    for (uint32_t i = 0; i < n; ++i) {
        part.source[i].position = data.vertices[i].position;
        part.source[i].normal = data.vertices[i].normal;
        for (int k = 0; k < 4; ++k) {
            part.source[i].indices[k] = static_cast<float>(data.vertices[i].influences[k].boneIndex);
            part.source[i].weights[k] = data.vertices[i].influences[k].weight;
        }
    }
    part.PrepareVertices();
    part.Indices() = data.indices;
    part.SetPrimitiveCount(data.triangleCount);
    // A skipped state enters no iterations of the loop below, so a failed buffer creation reports
    // an error and no time.
    if (!part.CreateBuffers()) state.SkipWithError("no buffers");
    // Two bone matrices are passed, and the count of 2 below must match this array.
    Matrix bones[2] = {MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3), MatrixTranslation(0, 1, 0)};
    for (auto _ : state) {
        part.ApplyBones(bones, 2);  // blend and refill the vertex buffer
        benchmark::DoNotOptimize(part.output.data());
    }
    // Each iteration skins all n vertices, so the reported rate is vertices per second.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProcessorSkinning10kVertices4Influences)->Unit(benchmark::kMicrosecond);

// A 60-bone skeleton in a chain, 30 keys over 1 second, loaded from a loose file.
struct Skeleton {
    // This is initialised before the constructor body, which creates the folder and writes the
    // file into it.
    std::string path = BenchFolder("mesh-anim");
    CResourceManager* rm;
    CAnimationResource* anim = nullptr;

    Skeleton() {
        CreateFolders(path);
        AnimationFile f;
        f.keyCount = 30;
        f.length = 1;
        for (int b = 0; b < 60; ++b) {
            AnimationTrack t;
            t.name = "Bone" + std::to_string(b);
            // Bone 0 gets parent -1 and every later bone hangs from the one before, which makes
            // one chain 60 deep.
            t.parent = b - 1;
            t.mode = b % 2;
            for (uint32_t k = 0; k < f.keyCount; ++k)
                t.keys.push_back(MakeAnimationKey({0.1f * static_cast<float>(k), 1, 0}, 0.05f * static_cast<float>(k)));
            f.tracks.push_back(t);
        }
        std::vector<uint8_t> bytes = WriteAnimationFile(f);
        WriteWholeFile(path + "/BENCH.DRA", bytes.data(), bytes.size());
        rm = new CResourceManager(path);  // animations name no other resource: left unbound for the mesh loads
        RegisterAnimationResources(*rm);
        // This is null when the load fails; both sampling benchmarks check it before timing.
        anim = static_cast<CAnimationResource*>(rm->GetResource("BENCH.DRA", RES_ANIMATION, nullptr, 1));
    }
};

// The skeleton is built once, on the first call, and shared by both sampling benchmarks. Each
// calls this before its timed loop, so writing and loading the file is never timed.
Skeleton& TheSkeleton() {
    static Skeleton s;
    return s;
}

void BM_Sample60Tracks(benchmark::State& state) {
    CAnimationResource* anim = TheSkeleton().anim;
    if (!anim) {
        state.SkipWithError("the animation did not load");
        return;
    }
    // The output holds one matrix per track, filled in one call.
    std::vector<Matrix> out(anim->TrackCount());
    float t = 0;
    for (auto _ : state) {
        anim->GetTrackMatrix(out.data(), t, 0);
        benchmark::DoNotOptimize(out.data());
        // Time moves on each iteration, so samples do not repeat a single time.
        t += 0.013f;
    }
}
BENCHMARK(BM_Sample60Tracks)->Unit(benchmark::kMicrosecond);

void BM_Sample200ObjectsOf60Tracks(benchmark::State& state) {
    CAnimationResource* anim = TheSkeleton().anim;
    if (!anim) {
        state.SkipWithError("the animation did not load");
        return;
    }
    std::vector<std::vector<Matrix>> poses(200, std::vector<Matrix>(anim->TrackCount()));
    float t = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < poses.size(); ++i)
            anim->GetTrackMatrix(poses[i].data(), t + 0.01f * static_cast<float>(i), 0);
        benchmark::DoNotOptimize(poses.data());
        t += 0.013f;
    }
}
BENCHMARK(BM_Sample200ObjectsOf60Tracks)->Unit(benchmark::kMillisecond);

void BM_PackagedMeshLoad50kVertices(benchmark::State& state) {
    std::string path = BenchFolder("mesh-load");
    CreateFolders(path);
    MeshFile mesh;
    // 249 by 199 cells give 250 by 200 = 50,000 vertices.
    mesh.parts.push_back(MakeGridPart("BIG", 249, 199));  // 250 x 200 vertices
    CPackageWriter package("MESHBENCH.DRP");
    package.Add("BIG.DRM", WriteMeshFile(mesh));
    package.WritePackage(path);
    // The list naming the package is what the file index reads below. Without it, "BIG.DRM" is not
    // found inside the package.
    CPackageWriter::WriteList(path + "/PACKAGELIST.DRL", {&package});
    CGfxRecordingDevice device;
    CBound<CResourceManager> rm(path);
    rm.SetDevice(&device);
    RegisterMeshResources(rm, nullptr);
    rm.FileIndex().LoadPackageList("PACKAGELIST.DRL");
    for (auto _ : state) {
        // The mesh is requested with a null owner and the same reference count argument of 0 each
        // time. A null result ends the run with an error.
        CResource* r = rm.GetResource("BIG.DRM", RES_MESH, nullptr, 0);
        if (!r) {
            state.SkipWithError("the mesh did not load");
            break;
        }
        rm.ReleaseResource(r);  // the last reference: the next request reads the package again
    }
}
BENCHMARK(BM_PackagedMeshLoad50kVertices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
