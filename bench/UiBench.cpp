// The UI's per-frame and per-load costs. Loading a layout of 200 controls
// without textures: target under 1 ms. Input dispatch and drawing of 30
// windows with 30 controls each on the recording device: target under 0.5 ms
// of CPU a frame.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <memory>
#include <string>

#include "engine/input/ZEMDXInput.h"
#include "platform/File.h"
#include "platform/GfxRecordingDevice.h"
#include "platform/ScriptedInput.h"
#include "tools/LayoutWriter.h"
#include "ui/LayoutStream.h"
#include "ui/UiControlFactory.h"
#include "ui/UiManager.h"
#include "ui/UiWindow.h"

namespace {

// A control with the static's part that takes the
// input while the pointer is over it.
class BenchLabel : public CUiObject {
public:
    // The static type id makes layout records of that type and this control agree.
    BenchLabel() { m_typeId = UI_TYPE_STATIC; }
    // Hit-tests the current cursor each call and returns itself only while the pointer is inside
    // and the control is not blocked; otherwise null.
    CUiObject* ProcessInput(float, CZEMDXInput& input) override {
        platform::CursorPoint c{};
        input.GetCursor(&c);
        HitTest({static_cast<float>(c.x), static_cast<float>(c.y)});
        return m_pointerInside && !HasFlags(UI_BLOCKED) ? this : nullptr;
    }
    // The static's part: text, text colour, font, frame columns and rows, frame time.
    int SerializeLayoutPart(CLayoutStream& s) override {
        // The order here must match the part BigLayout writes with StaticPart: caption, four
        // colour floats, then four zeros for font and the three frame fields.
        uint32_t font = FontIndex();
        // Returns 1 only when all six fields succeed; the && chain stops at the first that fails.
        return s.Field(caption) && s.Floats(textColour, 4) && s.Field(font) && s.Field(frames[0]) &&
                       s.Field(frames[1]) && s.Field(frames[2])
                   ? 1
                   : 0;
    }
    std::string caption;
    float textColour[4] = {0, 0, 0, 1};
    uint32_t frames[3] = {0, 0, 0};
};

// Lays out the controls 20 to a row on a 50 by 30 grid, each 48 by 28. For example i = 45 is
// column 5 and row 2, at (250, 60).
LayoutFileSpec BigLayout(int controls) {
    LayoutFileSpec spec;
    spec.window.name = "WND_BENCH";
    spec.window.rect[2] = 1024;
    spec.window.rect[3] = 768;
    spec.window.part = {LayoutFloat(0), LayoutFloat(0), LayoutFloat(1024), LayoutFloat(20)};
    for (int i = 0; i < controls; ++i) {
        LayoutRecordSpec r;
        r.type = UI_TYPE_STATIC;
        r.name = "ID_STT_" + std::to_string(i);
        r.rect[0] = static_cast<float>((i % 20) * 50);
        r.rect[1] = static_cast<float>((i / 20) * 30);
        r.rect[2] = 48;
        r.rect[3] = 28;
        r.text = "tooltip " + std::to_string(i);
        const float black[4] = {0, 0, 0, 1};
        r.part = StaticPart("caption " + std::to_string(i), black, 0, 0, 0, 0);
        spec.children.push_back(r);
    }
    return spec;
}

void BM_LoadLayout200(benchmark::State& state) {
    // The factory must know the label before LoadLayout, so static records in the file build
    // BenchLabel objects.
    RegisterUiControl(UI_TYPE_STATIC, [] { return new BenchLabel; });
    std::string folder = BenchFolder("ui");
    platform::CreateFolders(folder);
    std::string path = folder + "/BIG.DUI";
    // The file is written once; each iteration reads it again, so file reading is part of the
    // timed load.
    WriteLayoutFile(path.c_str(), BigLayout(200));
    CBound<CUiManager> ui;
    for (auto _ : state) {
        // A fresh window each iteration makes every load start empty and times its teardown too.
        CUiWindow window;
        benchmark::DoNotOptimize(window.LoadLayout(path.c_str(), 0));
    }
}
BENCHMARK(BM_LoadLayout200)->Unit(benchmark::kMicrosecond);

void BM_DispatchAndDraw30x30(benchmark::State& state) {
    platform::CGfxRecordingDevice device;
    CBound<CUiManager> ui;
    ui.SetDevice(&device);
    for (int w = 0; w < 30; ++w) {
        auto* window = new CUiWindow;
        window->Create(nullptr, "W" + std::to_string(w), static_cast<float>(w * 20), static_cast<float>(w * 10), 400,
                       300, 0);
        window->SetColor(0xFFFFFFFFu);
        for (int c = 0; c < 30; ++c) {
            auto* label = new BenchLabel;
            label->Create(window, "ID_" + std::to_string(c), static_cast<float>((c % 6) * 60),
                          static_cast<float>((c / 6) * 50), 50, 40, 0);
            label->SetColor(0xFFFFFFFFu);
            window->AddChild(label);
        }
        ui.AddLowerWindow(window);
    }
    CZEMDXInput input;
    auto scripted = std::make_unique<platform::ScriptedInput>();
    // The raw pointer is taken before the move so the cursor can still be set after the input
    // takes the source.
    platform::ScriptedInput* source = scripted.get();
    input.CreateInput(std::move(scripted), 0);
    source->SetCursor(300, 200);
    // Input is updated once, before the loop, so every dispatch sees the same cursor at (300,
    // 200).
    input.UpdateInput(0.016f, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.DispatchInput(0.016f, input));
        ui.RenderWindows();
        // Clearing the recorded draw calls each frame keeps the log from growing across
        // iterations.
        device.ClearLog();
    }
}
BENCHMARK(BM_DispatchAndDraw30x30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
