// The combat state's setters that the units and the combat code use, and
// the object a character acts on.
#include <gtest/gtest.h>

#include "characterFixture.h"
#include "combatDoubles.h"
#include "krn_common/gameMap.h"

namespace accessors_test
{
using namespace test;

class CharacterAccessors : public CharacterGame
{
protected:
    CharacterAccessors()
    {
        // Attached without a script object of its own.
        mCharacter.setID(CCharacterCommon::NoProxyId);
        mCharacter.setClientUnit(&mUnit);
        // Back to the id that add(4) gave: the expected entry "icons 4" names the character by it.
        mCharacter.setID(4);
    }
    // The body runs before mUnit is destroyed, so the character lets go of the double while that
    // still exists.
    ~CharacterAccessors() override { mCharacter.clearUnits(); }

    WindowsDouble mWindows;
    UnitDouble mUnit;
    CCharacter& mCharacter = add(4);
};

// Runs each setter on a living and on a dead character and compares the exact calls the two
// doubles logged. A living one refreshes its icons, and netting also updates the unit's model; a
// dead one triggers neither.
TEST_F(CharacterAccessors, EffectSettersRefreshWhatTheLivingShow)
{
    struct Case
    {
        const char* what;
        void (*set)(CCharacter&);
        bool alive;
        CallLog windows;
        CallLog unit;
    };
    const Case cases[] = {
        {"crippled", [](CCharacter& c) { c.setCrippledTurns(2); }, true, {"icons 4"}, {}},
        {"netted", [](CCharacter& c) { c.setNettedTurns(2); }, true, {"icons 4"}, {"updateModel"}},
        {"bleeding", [](CCharacter& c) { c.addBleeding(3, 2, 1); }, true, {"icons 4"}, {}},
        {"crippled, dead", [](CCharacter& c) { c.setCrippledTurns(2); }, false, {}, {}},
        {"netted, dead", [](CCharacter& c) { c.setNettedTurns(2); }, false, {}, {}},
        {"bleeding, dead", [](CCharacter& c) { c.addBleeding(3, 2, 1); }, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        mCharacter.setHP(c.alive ? 10 : 0);
        // Cleared after setHP, so that only calls made by the setter under test are compared.
        mWindows.mCalls.clear();
        mUnit.mCalls.clear();
        c.set(mCharacter);
        EXPECT_EQ(mWindows.mCalls, c.windows) << c.what;
        EXPECT_EQ(mUnit.mCalls, c.unit) << c.what;
    }
    EXPECT_EQ(mCharacter.getCombatState().crippledTurns, 2);
    EXPECT_EQ(mCharacter.getCombatState().nettedTurns, 2);
    // Both bleeding rows added an entry, so the state is recorded for the dead as well; only the
    // refresh is skipped.
    EXPECT_EQ(mCharacter.getCombatState().bleeding.size(), 2u);
}

TEST_F(CharacterAccessors, TheInteractionTargetKeepsItsTileAndDirection)
{
    gGameMap->setGridSize(16, 16, 1);
    mCharacter.setGridPosRaw({5, 5, 0});
    auto* chest = new SimObject();
    ASSERT_TRUE(chest->addToSim());
    struct Case
    {
        TilePos tile;
        std::int32_t direction;
    };
    // Toward +x is 2, -y 4; a tile off the map gives 0.
    for (const Case& c : {Case{{8, 5, 0}, 2}, Case{{5, 1, 0}, 4}, Case{{20, 5, 0}, 0}})
    {
        // The character stands on (5,5): (8,5) lies toward +x and gives 2, (5,1) toward -y and
        // gives 4. (20,5) also lies toward +x but is outside the 16 by 16 grid, so the direction
        // is 0 while the tile is kept as given.
        mCharacter.setInteractionTarget(chest, c.tile);
        EXPECT_EQ(mCharacter.getInteractionTarget(), chest);
        EXPECT_EQ(mCharacter.getInteractionTile(), c.tile);
        EXPECT_EQ(mCharacter.getInteractionDirection(), c.direction) << c.tile.x << "," << c.tile.y;
    }
    chest->deleteObject();
    EXPECT_EQ(mCharacter.getInteractionTarget(), nullptr) << "a deleted object is no target";
    mCharacter.clearInteractionTarget();
    EXPECT_EQ(mCharacter.getInteractionTile(), (TilePos{-1, -1, -1}));
    EXPECT_EQ(mCharacter.getInteractionDirection(), 0);
}
} // namespace accessors_test
