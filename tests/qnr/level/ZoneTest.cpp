// Zones: the ambience under its own bit after the zone's group, lighting and
// polyhedron, the zone-group write rule, the zone id outside a scene and the
// script fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "qnr/sound/sfx3DWorld.h"
#include "qnr/level/zone.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTestSupport.h"

namespace
{
// Sends zones through packUpdate and unpackUpdate over a local bit buffer, and checks a new zone's
// defaults and which fields it saves. A plain Zone plays the server, while ClientZone sets the
// ghost flag in its constructor so that it can stand on the receiving end. Neither zone is
// registered with the simulation; the ambiences are, because the receiver has to find the same
// object again from the id or name in the stream.
class ClientZone : public Zone
{
public:
    ClientZone() { mNetFlags |= ClientGhost; }
};

class ZoneTest : public ::testing::Test
{
protected:
    ZoneTest()
    {
        SFXSystem::init();
        mSavedWorld = gSFX3DWorld;
        gSFX3DWorld = mWorld.get();
    }
    ~ZoneTest() override
    {
        // The global goes back first, so it never points at a destroyed world. The reset is
        // explicit because members die only after this body, which would be after
        // SFXSystem::destroy().
        gSFX3DWorld = mSavedWorld;
        mWorld.reset();
        SFXSystem::destroy();
    }

    test::SFXScriptFixture mScript;
    std::unique_ptr<SFX3DWorld> mWorld = std::make_unique<SFX3DWorld>();
    SFX3DWorld* mSavedWorld = nullptr;
};

TEST_F(ZoneTest, EveryPartOfTheUpdateHasItsOwnBit)
{
    static_assert(SceneSpace::TransformMask == 0x10 && SceneZoneSpace::ZoneGroupMask == 0x20 &&
                  SceneSimpleZone::AmbientMask == 0x40 && Zone::PolyhedronMask == 0x80 &&
                  Zone::SoundAmbienceMask == 0x100);
    // The sound space's chain leaves the zone bits out.
    static_assert(SFXSpace::PolyhedronMask == 0x20 && SFXSpace::SoundAmbienceMask == 0x40);

    auto* ambience = new SFXAmbience;
    ASSERT_TRUE(ambience->addToSim(410));
    Zone server;
    server.setZoneGroup(5);
    server.setSoundAmbience(ambience);
    std::uint8_t buffer[512] = {};
    {
        BitStream out(buffer, sizeof(buffer));
        // The polyhedron bit is left out, so the client must still be the box it was built as.
        server.packUpdate(nullptr, SceneZoneSpace::ZoneGroupMask | Zone::SoundAmbienceMask, &out);
    }
    ClientZone client;
    BitStream in(buffer, sizeof(buffer));
    client.unpackUpdate(nullptr, &in);
    EXPECT_EQ(client.getZoneGroup(), 5);
    EXPECT_EQ(client.getAmbience(), ambience);
    EXPECT_TRUE(client.isBox());
    ambience->deleteObject();
}

TEST_F(ZoneTest, ANewZoneIsATenMetreBoxWithoutAnId)
{
    // Never registered, hence the id of -1.
    Zone zone;
    EXPECT_EQ(zone.getScale(), Point3F(10, 10, 10));
    EXPECT_EQ(zone.getZoneId(), -1);
    EXPECT_EQ(zone.getEditorColor(), ColorI(255, 0, 0, 45));
    // Zone group 0 is not saved; any other is.
    EXPECT_FALSE(zone.fieldWriteFilter(StringTable::get().insert("zoneGroup"), "0"));
    zone.setZoneGroup(3);
    EXPECT_TRUE(zone.fieldWriteFilter(StringTable::get().insert("zoneGroup"), "3"));
    EXPECT_FALSE(zone.fieldWriteFilter(StringTable::get().insert("plane"), ""));
}

TEST_F(ZoneTest, AmbiencesPastTheNetworkedIdRangeTravelByName)
{
    auto* lastNetworked = new SFXAmbience;
    // A 14-bit field ends at 16383, so 16386 fits only as an offset from a first id of at least 3:
    // 16386 - 3 = 16383.
    ASSERT_TRUE(lastNetworked->addToSim(16386));
    auto* beyond = new SFXAmbience;
    ASSERT_TRUE(beyond->assignName("ZoneTestBeyondAmbience"));
    ASSERT_TRUE(beyond->addToSim(16387));
    std::uint32_t bits[2] = {};
    SFXAmbience* sent[2] = {lastNetworked, beyond};
    for (int i = 0; i < 2; ++i)
    {
        Zone server;
        server.setSoundAmbience(sent[i]);
        std::uint8_t buffer[512] = {};
        {
            BitStream out(buffer, sizeof(buffer));
            server.packUpdate(nullptr, Zone::SoundAmbienceMask, &out);
            // Both zones differ only in their ambience, so the gap between the two counts is the
            // cost of the reference alone.
            bits[i] = static_cast<std::uint32_t>(out.getBitPosition());
        }
        ClientZone client;
        BitStream in(buffer, sizeof(buffer));
        client.unpackUpdate(nullptr, &in);
        EXPECT_EQ(client.getAmbience(), sent[i]) << i;
    }
    // The name costs more than the 14-bit id.
    EXPECT_GT(bits[1], bits[0] + 14u);
    lastNetworked->deleteObject();
    beyond->deleteObject();
}
} // namespace
