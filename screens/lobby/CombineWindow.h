// The combination panel of the market ("COMB.DUI"): nine places for cards
// from the inventory, a close and a combine button. Clicks become latches;
// the market screen keeps the table behind the places (CCombineTable).
#pragma once

#include <array>

#include "screens/lobby/MarketWindows.h"

class CCombineWindow : public CUiWindow {
public:
    static constexpr int kPlaces = 9;

    int OnLayoutLoaded() override;
    void OnLButtonClick(CUiObject* control) override;
    // A right click picks a place as a click does.
    void OnRButtonClick(CUiObject* control) override { OnSecondPick(control); }
    void OnSecondPick(CUiObject* control);
    // The controls, then the level frame of every place's card.
    void Render() override;

    void SetHolding(bool holding) { m_holding = holding; }
    // The level of the card a place shows (0: no frame).
    void SetPlaceLevel(int n, int level) { m_levels[static_cast<size_t>(n)] = level; }
    // 368 for card combination, 369 for jewel combination.
    void SetTitle(int kind);
    void ClearSlotMarks();
    CLatch& CloseLatch() { return m_close; }
    CLatch& CombineLatch() { return m_combine; }
    // The place picked since the last take, by either button, or -1.
    int TakePick() {
        m_secondPick.Take();
        return m_pick.Take();
    }
    const CardPlace& Place(int n) const { return m_places[static_cast<size_t>(n)]; }

private:
    // 1 when a place took the pick.
    bool PickPlace(CUiObject* control);

    std::array<CardPlace, kPlaces> m_places{};
    std::array<int, kPlaces> m_levels{};
    CLatch m_close, m_combine, m_pick, m_secondPick;
    bool m_holding = false;
    CUiStatic* m_title = nullptr;
    CUiButton* m_closeButton = nullptr;
    CUiButton* m_combineButton = nullptr;
};
