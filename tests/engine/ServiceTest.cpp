// The application's services are bound by their maker, never by themselves:
// a constructor leaves the name alone, a binding holds it for exactly its
// own lifetime, and a read before the binding or a second binding stops the
// program where the composition went wrong.
#include <gtest/gtest.h>

#include "engine/core/MessageTable.h"
#include "engine/effects/EffectManager.h"

TEST(Service, AConstructorLeavesTheNameAloneAndABindingHoldsItForItsLifetime) {
    CEffectManager loose;
    EXPECT_FALSE(g_pEffectManager.IsBound());
    {
        CBound<CEffectManager> bound;
        EXPECT_TRUE(g_pEffectManager.Holds(bound));
        EXPECT_EQ(&*g_pEffectManager, &bound);
    }
    EXPECT_FALSE(g_pEffectManager.IsBound());
}

TEST(ServiceDeathTest, ReadingAnUnboundServiceStopsWithItsName) {
    EXPECT_DEATH(g_pEffectManager->ClearCounter(), "g_pEffectManager was read before the application bound it");
}

TEST(ServiceDeathTest, ASecondBindingStopsInsteadOfBeingIgnored) {
    CBound<CMessageTable> first;
    EXPECT_DEATH(CBound<CMessageTable> second, "g_pMessageTable was bound a second time");
    EXPECT_TRUE(g_pMessageTable.Holds(first));
}
