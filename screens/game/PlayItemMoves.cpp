// The play screen's side of the item moves: the match moves the items (the
// player's own moves also become records), the main panel shows the result.
#include "match/Match.h"
#include "match/MatchItems.h"
#include "match/PlayerIntents.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayScreen.h"
#include "world/WorldObjectManager.h"

CInventoryItem* CPlayInput::ContainerItem(int32_t id, int armyFlag, int32_t index) const {
    return ::ContainerItem(Match(), id, armyFlag, index);
}

void CPlayInput::SetArmyItem(int32_t id, int armyFlag, int32_t index, CInventoryItem* item) {
    SetContainerItem(Match(), id, armyFlag, index, item);
}

void CPlayInput::FreeContainerItem(int32_t id, int armyFlag, int32_t index) {
    ::FreeContainerItem(Match(), id, armyFlag, index);
}

int32_t CPlayInput::OrderItemMove(const ItemPlace& from, const ItemPlace& to, int32_t checkPlace) {
    const int32_t answer = ::OrderItemMove(Match(), LocalSlot(), from, to, checkPlace);
    if (answer > 0 || !Hud().MainPanel()) return answer;
    // A part of a stack moved is shown too.
    const bool ownStorage = (from.storage && from.id == LocalSlot()) || (to.storage && to.id == LocalSlot());
    if (ownStorage) Hud().MainPanel()->RefreshStorage();
    const int32_t shown = Hud().MainPanel()->SelectedIndex();
    if (ownStorage || (!from.storage && from.id == shown) || (!to.storage && to.id == shown))
        Hud().MainPanel()->Refresh(-1);
    return answer;
}

void CPlayInput::ItemSlotAction(int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind, int send) {
    if (!MatchItemSlotAction(Match(), slot, id, armyFlag, index, kind, send)) return;
    // A sale's gold may make the shop's prices affordable.
    if (kind == kItemSale && slot == LocalSlot())
        m_play.Presenter().Present(MatchEvent{MatchEventKind::ShopPageRefresh});
    if (!Hud().MainPanel()) return;
    if (armyFlag && id == LocalSlot()) Hud().MainPanel()->RefreshStorage();
    if ((send && !armyFlag && id == Hud().MainPanel()->SelectedIndex()) || (Match().Watching() && slot == LocalSlot()))
        Hud().MainPanel()->Refresh(-1);
}
