/*
 * Builds the sample item figures, two flasks and a sword, each as one mesh part made of
 * axis-aligned boxes. AddFigure turns each box into six flat faces, gives each box one texel of a
 * palette texture as wide as the box count, grows the bounds over all boxes and writes the mesh,
 * the palette and a model with a single action as <stem>.DRM, .DDS and .DRC.
 */
#include "tools/SampleItemModels.h"

#include <algorithm>
#include <string>

#include "platform/GfxDevice.h"
#include "tools/DdsWriter.h"
#include "tools/MeshWriter.h"
#include "tools/ModelWriter.h"
#include "tools/PackageWriter.h"

namespace {

// A box between two corners in one colour of the palette.
struct Box {
    // low must be the smaller corner on every axis; AddBox's windings and normals assume it and
    // would face inward otherwise.
    platform::Vec3 low, high;
    uint32_t colour;
};

struct ItemFigure {
    const char* stem;
    // The first box seeds the bounds in AddFigure, so a figure needs at least one box.
    std::vector<Box> boxes;
};

constexpr uint32_t kCork = 0xFF7A4A24u, kNeck = 0xFFE8E8F0u, kGuard = 0xFFE0B030u, kGrip = 0xFF5A3418u;

// A flask of about a third of a hero's height: body, neck and cork.
ItemFigure Flask(const char* stem, uint32_t colour) {
    // The body is 5 x 4.5 x 5 on the ground in the flask's colour, the neck 2 wide up to 6.5, and
    // the cork 2.6 wide up to 7.5.
    return {stem,
            {{{-2.5f, 0, -2.5f}, {2.5f, 4.5f, 2.5f}, colour},
             {{-1, 4.5f, -1}, {1, 6.5f, 1}, kNeck},
             {{-1.3f, 6.5f, -1.3f}, {1.3f, 7.5f, 1.3f}, kCork}}};
}

// A sword lying on the ground along x: blade, guard across it, grip.
ItemFigure Sword() {
    // The blade runs from x = -3 to 9, the guard spans z from -3 to 3 at x -4 to -3, and the grip
    // reaches back to x = -8: 17 units long in all.
    return {"SWORD",
            {{{-3, 0, -0.9f}, {9, 0.8f, 0.9f}, kBladeColour},
             {{-4, 0, -3}, {-3, 1.2f, 3}, kGuard},
             {{-8, 0, -0.7f}, {-4, 1.0f, 0.7f}, kGrip}}};
}

// The box's six faces, each as two triangles wound clockwise from outside,
// its texture coordinates on the middle of its palette texel.
void AddBox(MeshFilePart& part, const Box& box, float u) {
    const platform::Vec3& a = box.low;
    const platform::Vec3& b = box.high;
    struct Face {
        platform::Vec3 corners[4];  // in order around the face, clockwise from outside
        platform::Vec3 normal;
    };
    const Face faces[6] = {
        {{{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}, {0, 0, -1}},
        {{{b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}, {0, 0, 1}},
        {{{a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}, {a.x, a.y, a.z}}, {-1, 0, 0}},
        {{{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}, {1, 0, 0}},
        {{{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}}, {0, 1, 0}},
        {{{a.x, a.y, b.z}, {a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}}, {0, -1, 0}},
    };
    for (const Face& f : faces) {
        // Each face has its own four corners, so every vertex carries its face's flat normal: 24
        // vertices and 12 triangles per box, counted in 16-bit indices.
        const auto base = static_cast<uint16_t>(part.vertices.size());
        for (const platform::Vec3& c : f.corners) {
            MeshFileVertex v;
            v.position = c;
            v.normal = f.normal;
            v.u = u;
            v.v = 0.5f;
            part.vertices.push_back(v);
        }
        // Corners 0-1-2 and 0-2-3 split the quad along its 0-2 diagonal and keep the corners'
        // clockwise order.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) part.indices.push_back(static_cast<uint16_t>(base + i));
        part.triangleCount += 2;
    }
}

void AddFigure(CPackageWriter& package, const ItemFigure& figure) {
    const std::string stem = figure.stem;
    const auto texels = static_cast<uint32_t>(figure.boxes.size());
    MeshFile mesh;
    mesh.textures = {stem + ".DDS"};
    MeshFilePart part;
    part.name = "BODY";
    part.textureIndex = 0;
    std::vector<uint32_t> palette;
    mesh.boundsMin = figure.boxes.front().low;
    mesh.boundsMax = figure.boxes.front().high;
    for (const Box& box : figure.boxes) {
        // Before its colour is pushed, palette.size() is the current box's index, so with three
        // boxes u is 1/6, 1/2 and 5/6, the middles of texels 0, 1 and 2.
        AddBox(part, box, (static_cast<float>(palette.size()) + 0.5f) / static_cast<float>(texels));
        palette.push_back(box.colour);
        mesh.boundsMin = {std::min(mesh.boundsMin.x, box.low.x), std::min(mesh.boundsMin.y, box.low.y),
                          std::min(mesh.boundsMin.z, box.low.z)};
        mesh.boundsMax = {std::max(mesh.boundsMax.x, box.high.x), std::max(mesh.boundsMax.y, box.high.y),
                          std::max(mesh.boundsMax.z, box.high.z)};
    }
    mesh.parts.push_back(part);
    package.Add(stem + ".DRM", WriteMeshFile(mesh));
    package.Add(stem + ".DDS", CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, texels, 1, palette));

    ModelFile model;
    model.meshName = stem + ".DRM";
    model.animationName = "SAMPLE.DRA";
    // One action only, STAND on keys 0 to 2 of SAMPLE.DRA.
    model.actions = {MakeModelAction("STAND", 0, 2)};
    model.boundsMin = mesh.boundsMin;
    model.boundsMax = mesh.boundsMax;
    package.Add(stem + ".DRC", WriteModelFile(model));
}

}  // namespace

// Each figure adds its .DRM, .DDS and .DRC, in the order potion, elixir, sword.
void AddSampleItemModels(CPackageWriter& package) {
    AddFigure(package, Flask("POTION", kPotionColour));
    AddFigure(package, Flask("ELIXIR", kElixirColour));
    AddFigure(package, Sword());
}
