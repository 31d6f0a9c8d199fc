// The in-match item shop open over the HUD: one frame of every window of the
// UI (the main panel, the shop with a full page of items restocking, the
// unit label) drawn on the recording device.
#include <benchmark/benchmark.h>

#include <bit>

#include "bench/BenchSupport.h"
#include "bench/HudMatch.h"
#include "engine/core/NameHash.h"
#include "match/Match.h"
#include "screens/game/ItemShopWindow.h"
#include "world/GameDataRegistry.h"
#include "world/ItemData.h"

namespace {

void BM_ShopOpenWithHud(benchmark::State& state) {
    bool linked = false;
    // Pages of potions and elixirs in place of the sample map's few items
    // (benchmark staging); the elixirs restock, so their overlays are drawn too.
    HudMatch match([&](CMatch& m) {
            auto* potion = static_cast<CItemData*>(FindGameRecord(CAT_ITEM, NameHash("Potion")));
            auto* elixir = static_cast<CItemData*>(FindGameRecord(CAT_ITEM, NameHash("Elixir")));
            if (!potion || !elixir || !potion->Link() || !elixir->Link()) return;
            linked = true;
            elixir->itemWord6 = std::bit_cast<uint32_t>(60.0f);
            ItemShop& shop = m.Shop();
            shop.categories.assign(kShopCategories, {});
            for (int i = 0; i < BenchScale(48, 12); ++i) shop.categories[0].push_back(i % 2 ? elixir : potion);
        });
    CItemShopWindow* window = match.screen ? match.screen->Hud().ShopWindow() : nullptr;
    if (!linked || !window) {
        state.SkipWithError(linked ? "the shop did not load" : "the sample items did not link");
        return;
    }
    match.screen->Hud().ToggleShop();
    // A second into the match's restock clocks: the elixirs' overlays show.
    ItemShop& shop = match.harness.machine(0).match->Shop();
    shop.restock.Advance(1.0f, shop.Entries(nullptr));
    for (auto _ : state) {
        match.ui.RenderWindows();
        match.device.ClearLog();
    }
}
BENCHMARK(BM_ShopOpenWithHud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
