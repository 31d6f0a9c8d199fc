/*
 * Checks the engine's mesh buffer classes against a recording graphics device that logs each call.
 * The tests cover how a static mesh sizes, creates, reuses, draws and releases its vertex and
 * index buffers, and how a trail buffer differs from it. They also cover a mesh that draws from
 * another mesh's vertex stream, and how a placement grid turns its used cells into quads.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/render/PlacementGrid.h"
#include "engine/render/SharedVertexMesh.h"
#include "engine/render/StaticMesh32.h"
#include "engine/render/TrailBuffer.h"
#include "platform/GfxRecordingDevice.h"

using namespace platform;

namespace {

// One quad as two listed triangles.
void FillQuad(CStaticMesh32& mesh) {
    // Four vertices and six indices; the mesh's stride, format and primitive count in the test
    // below come out of this call.
    mesh.Setup(4, 6, 0, 0, 0);
    for (uint32_t i = 0; i < 4; ++i) mesh.Vertices()[i].position = Vec3(static_cast<float>(i), 0, 0);
    // Two triangles that share the edge from vertex 1 to vertex 2, so both faces use the same
    // winding.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::copy(idx, idx + 6, mesh.Indices().begin());
}

}  // namespace

TEST(MeshBuffers, CreatesFilledManagedBuffersOnceAndDrawsThem) {
    CBound<CErrorReport> report;
    CGfxRecordingDevice device;
    CStaticMesh32 mesh(&device);
    FillQuad(mesh);
    EXPECT_EQ(mesh.Stride(), 32u);
    // 0x112 is 274 in decimal, the value the device logs as "fvf 274" in the draw checks below.
    EXPECT_EQ(mesh.Fvf(), 0x112u);
    EXPECT_EQ(mesh.PrimitiveCount(), 2u);
    ASSERT_EQ(mesh.CreateBuffers(), 1) << report.Text();
    CGfxVertexBuffer* vb = mesh.VertexBuffer();
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(mesh.IndexBuffer(), nullptr);
    // Four vertices of 32 bytes make 128 bytes; six 16-bit indices make 12 bytes, as the index
    // format check confirms.
    EXPECT_EQ(vb->GetLength(), 4u * 32u);
    EXPECT_EQ(mesh.IndexBuffer()->GetLength(), 12u);
    EXPECT_EQ(mesh.IndexBuffer()->GetFormat(), static_cast<uint32_t>(FMT_INDEX16));
    EXPECT_EQ(std::memcmp(vb->Data(), mesh.GetVertices(), 128), 0);
    EXPECT_EQ(std::memcmp(mesh.IndexBuffer()->Data(), mesh.Indices().data(), 12), 0);
    // A second creation leaves the existing buffers alone.
    EXPECT_EQ(mesh.CreateBuffers(), 1);
    EXPECT_EQ(mesh.VertexBuffer(), vb);

    device.ClearLog();
    // The second draw finds the format already on the device, so only the draw call is logged
    // again.
    mesh.Draw();
    mesh.Draw();
    EXPECT_EQ(device.Count("Fvf"), 1u);  // the format reaches the device once
    EXPECT_EQ(device.Count("Draw 4 prims 2 indexed stream stride 32 fvf 274"), 2u);

    mesh.ReleaseBuffers();
    EXPECT_EQ(mesh.VertexBuffer(), nullptr);
    device.ClearLog();
    mesh.Draw();  // no buffers: nothing drawn
    EXPECT_EQ(device.Count("Draw"), 0u);
    // Buffers are made again first, so the next missing draw comes only from the zero primitive
    // count.
    ASSERT_EQ(mesh.CreateBuffers(), 1);
    mesh.SetPrimitiveCount(0);
    mesh.Draw();  // no primitives: nothing drawn
    EXPECT_EQ(device.Count("Draw"), 0u);
}

TEST(MeshBuffers, SetupCountsAndFailedCreation) {
    CBound<CErrorReport> report;
    CGfxRecordingDevice device;
    CTrailBuffer trail(&device);
    trail.Setup(5, 9, 10, 20, FVF_XYZ | FVF_DIFFUSE);
    EXPECT_EQ(trail.IndexCount(), 10u);  // a strip's count wins
    EXPECT_EQ(trail.Vertices().size(), 100u);
    // The strip index count of 10 overrides the list count of 9, and only a vertex buffer is made.
    ASSERT_EQ(trail.CreateBuffers(), 1);
    EXPECT_NE(trail.VertexBuffer(), nullptr);
    EXPECT_EQ(trail.IndexBuffer(), nullptr);  // trails draw without indices

    CStaticMesh32 empty(&device);
    empty.Setup(0, 0, 0, 0, 0);
    // A mesh with no vertices or indices fails to create: a device-call error is reported and no
    // vertex buffer is kept.
    EXPECT_EQ(empty.CreateBuffers(), 0);
    EXPECT_EQ(report.GetCode(), static_cast<uint32_t>(ERR_DEVICE_CALL));
    EXPECT_NE(report.Text().find("ZEMMesh"), std::string::npos);
    EXPECT_EQ(empty.VertexBuffer(), nullptr);

    CStaticMesh32 cleared(&device);
    FillQuad(cleared);
    ASSERT_EQ(cleared.CreateBuffers(), 1);
    // Clear drops the buffers and also empties the vertex and index data.
    cleared.Clear();
    EXPECT_EQ(cleared.VertexBuffer(), nullptr);
    EXPECT_EQ(cleared.VertexCount(), 0u);
    EXPECT_TRUE(cleared.Indices().empty());
}

TEST(MeshBuffers, SharedVertexMeshDrawsFromTheOwnersStream) {
    CBound<CErrorReport> report;
    CGfxRecordingDevice device;
    CStaticMesh32 owner(&device);
    FillQuad(owner);
    ASSERT_EQ(owner.CreateBuffers(), 1);
    CSharedVertexMesh part(&device);
    // Three indices make one triangle; the stride and format match the owner's, so its stream fits
    // this part.
    part.Setup(4, 3, 0, 32, kFvfMesh32);
    EXPECT_EQ(part.PrimitiveCount(), 1u);
    part.Indices() = {0, 1, 2};
    ASSERT_EQ(part.CreateBuffers(), 1);
    EXPECT_EQ(part.VertexBuffer(), nullptr);
    // The part has no vertex buffer of its own, so the test binds the owner's buffer and format
    // before drawing.
    device.SetStreamSource(0, owner.VertexBuffer(), 0, 32);
    device.SetFVF(kFvfMesh32);
    part.Draw();
    EXPECT_EQ(device.Count("Draw 4 prims 1 indexed"), 1u);
}

TEST(PlacementGrid, BuildsOneQuadPerUsedCellInRowOrder) {
    CBound<CErrorReport> report;
    CGfxRecordingDevice device;
    CPlacementGrid grid(&device);
    // Building with no used cells still yields a mesh, just an empty one.
    grid.BuildMesh();
    ASSERT_NE(grid.Mesh(), nullptr);
    EXPECT_EQ(grid.Mesh()->VertexCount(), 0u);
    EXPECT_EQ(grid.Mesh()->IndexCount(), 0u);
    EXPECT_EQ(grid.UsedCount(), 0u);

    grid.At(3, 5) = {1, 2.5f, 0xFF00FF00u};
    grid.At(7, 0) = {1, -1.0f, 0xFFFF0000u};
    // A cell whose first field is 0 is not counted or drawn, whatever height it holds.
    grid.At(0, 0) = {0, 9.0f, 0};
    grid.BuildMesh();
    CPlacementGridMesh* mesh = grid.Mesh();
    EXPECT_EQ(grid.UsedCount(), 2u);
    ASSERT_EQ(mesh->VertexCount(), 8u);
    EXPECT_EQ(mesh->Stride(), 24u);
    // Row 0 comes first: cell (7, 0), then (3, 5).
    const PlacementVertex& first = mesh->Vertices()[0];
    // Cell (7, 0) starts at x = 7 × 20 = 140, and its height of -1 becomes y.
    EXPECT_EQ(first.position.x, 140.0f);
    EXPECT_EQ(first.position.y, -1.0f);
    EXPECT_EQ(first.position.z, 0.0f);
    const PlacementVertex& last = mesh->Vertices()[7];
    // The last vertex of cell (3, 5) is the far corner, at x = (3 + 1) × 20 = 80 and z = (5 + 1) ×
    // 20 = 120.
    EXPECT_EQ(last.position.x, 80.0f);
    EXPECT_EQ(last.position.z, 120.0f);
    EXPECT_EQ(last.color, 0xFF00FF00u);
    EXPECT_EQ(last.u, 1.0f);
    EXPECT_EQ(last.v, 1.0f);
    EXPECT_EQ(mesh->Vertices()[5].u, 1.0f);
    EXPECT_EQ(mesh->Vertices()[5].v, 0.0f);
    // Each quad takes four vertices and six indices; the second quad's indices are the first's
    // plus 4.
    std::vector<uint16_t> expect = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    EXPECT_EQ(mesh->Indices(), expect);
    EXPECT_EQ(grid.IndexCopy(), expect);
    EXPECT_NE(mesh->VertexBuffer(), nullptr);
}
