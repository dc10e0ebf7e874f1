// The unit's block of a saved game: written from a ghost and read into a
// new one, the older layouts, damaged blocks, and the restore through the
// ghost's first update.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "math/mMatrix.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Little-endian bytes of a block laid out by hand.
class BlockBytes
{
public:
    // The argument's type sets the width of the field, since sizeof(T) bytes are copied. Callers
    // therefore cast: add(std::uint8_t(1)) lays down one byte, where a plain add(1) would lay down
    // a whole int and shift what follows.
    template <class T>
    BlockBytes& add(T value)
    {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    // A string is one length byte and then its characters, with no terminator, so "box" takes four
    // bytes. The single length byte limits a text to 255 characters.
    BlockBytes& text(const std::string& value)
    {
        add(std::uint8_t(value.size()));
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }
    /// Fields 13 to 20 with an identity transform at (x, y, z).
    BlockBytes& tail(float x, float y, float z)
    {
        add(std::uint32_t(0));
        // The 60 zeros stand for two arrays of 30 trigger counts, fired and consumed, which come
        // after the 32-bit state mask.
        for (std::int32_t i = 0; i < 60; ++i)
            add(std::int32_t(0));
        add(std::uint8_t(0)).add(std::uint8_t(0));
        MatrixF transform(true);
        transform.setPosition(Point3F(x, y, z));
        for (float value : transform.m)
            add(value);
        return add(0.0f).add(1.0f).add(1.0f).add(1.0f);
    }
    std::vector<std::uint8_t> bytes;
};

// The shape has the object and the two sequences that the tests look up by name: "i_box" as the
// carried object, "anim_amb_00" and "anim_amb_03" as animations.
class UnitSave : public test::UnitGame
{
protected:
    UnitSave()
        : UnitGame("unitsave", "SavedBody", test::unitShapeBytes("i_box", {"anim_amb_00", "anim_amb_03"}))
    {
    }

    // The second argument of make chooses the side: true gives a ghost, false a server object,
    // which loadFromStream refuses.
    RTSUnit* ghost(std::int32_t characterId = 0) { return mBodies.make(characterId, true); }

    static std::vector<std::uint8_t> save(RTSUnit& unit)
    {
        MemStream out(256);
        unit.saveToStream(out);
        const auto* data = static_cast<const std::uint8_t*>(out.getBuffer());
        // The length comes from the stream position, which is the number of bytes written. The
        // buffer itself may be larger, and its unused end must not become part of the block.
        return std::vector<std::uint8_t>(data, data + out.getPosition());
    }
    // The bytes are taken by value because the stream wants a writable pointer, and the copy lives
    // until the read is over. The stream is exactly as long as the vector, so a shortened vector
    // acts as a block that ends early.
    static bool load(RTSUnit& unit, std::vector<std::uint8_t> bytes, std::uint32_t version)
    {
        MemStream in(std::uint32_t(bytes.size()), bytes.data(), true, false);
        return unit.loadFromStream(in, version);
    }
};

TEST_F(UnitSave, AWrittenBlockReadsBackIntoANewGhost)
{
    ASSERT_NE(mData, nullptr);
    RTSUnit* before = ghost();
    // The values set from here on differ from those of a fresh unit, so a field that was not
    // written or not read shows up as a mismatch below.
    before->mMoveTarget[0] = 3.5f;
    before->mMoveTarget[1] = -2.0f;
    before->mWaypoints = {Point3F(1, 2, 3), Point3F(4, 5, 6)};
    const std::int32_t sequence =
        before->getShapeInstance()->getShape()->getSequenceIndex(String("anim_amb_03"));
    ASSERT_GE(sequence, 0);
    before->_setPrimaryAnimation(sequence, 0.0f, true, true, 0.25f, true, false);
    before->mCurrentAnimType = 16;
    before->mCurrentAnimVariant = 3101;
    before->mGroundTransform = true;
    before->mCarriedObjectName = "box";
    std::int32_t fired[TSShapeInstance::MaxTriggerNumbers] = {};
    std::int32_t consumed[TSShapeInstance::MaxTriggerNumbers] = {};
    fired[3] = 2;
    consumed[3] = 1;
    // Slot 29 is the last of the 30 counts and has no state bit set. It shows that the arrays are
    // saved to their end and not just for the triggers named in the mask.
    fired[29] = 7;
    before->getShapeInstance()->setTriggerData(1u << 3, fired, consumed);
    before->mAnimationsDenied = true;
    before->mAmbientDeniedWhileAiCmds = true;
    before->mFacing = 1.25f;
    before->setPosition(Point3F(5.0f, 6.0f, 0.5f), Point3F(0.0f, 0.0f, 1.25f));
    before->setScale(Point3F(1.5f, 1.5f, 2.0f));

    RTSUnit* after = ghost();
    // The new ghost starts with a waypoint of its own. If the load appended, it would end with
    // three points; replacing leaves the two saved ones.
    after->mWaypoints = {Point3F(9, 9, 9)};
    ASSERT_TRUE(load(*after, save(*before), RTSUnit::SaveVersion));
    EXPECT_EQ(after->mMoveTarget[0], 3.5f);
    EXPECT_EQ(after->mMoveTarget[1], -2.0f);
    EXPECT_EQ(after->mWaypoints, before->mWaypoints) << "the list is replaced";
    EXPECT_EQ(after->mPrimarySequence, sequence);
    // The sequence is matched by its saved name. Type 16 and variant 3101 are restored beside it
    // and do not change which sequence plays.
    EXPECT_STREQ(after->_getPrimarySeqName(), "anim_amb_03");
    EXPECT_FLOAT_EQ(after->getPrimaryThread()->getPos(), 0.25f);
    EXPECT_TRUE(after->mPrimaryForward);
    EXPECT_TRUE(after->mPositionedStart);
    EXPECT_EQ(after->mCurrentAnimType, 16);
    EXPECT_EQ(after->mCurrentAnimVariant, 3101);
    EXPECT_TRUE(after->mGroundTransform);
    EXPECT_STREQ(after->mCarriedObjectName.c_str(), "box");
    const std::int32_t box = after->getShapeInstance()->getShape()->findObject(String("i_box"));
    // Restoring the name alone is not enough: the load also has to make the mesh of that name
    // visible on the new ghost's own shape instance.
    EXPECT_FALSE(after->isMeshHidden(box)) << "the carried object shows";
    std::uint32_t states = 0;
    std::int32_t firedAfter[TSShapeInstance::MaxTriggerNumbers] = {};
    std::int32_t consumedAfter[TSShapeInstance::MaxTriggerNumbers] = {};
    after->getShapeInstance()->getTriggerData(states, firedAfter, consumedAfter);
    EXPECT_EQ(states, 1u << 3);
    EXPECT_EQ(firedAfter[3], 2);
    EXPECT_EQ(consumedAfter[3], 1);
    EXPECT_EQ(firedAfter[29], 7);
    EXPECT_TRUE(after->animationsDenied());
    EXPECT_TRUE(after->mAmbientDeniedWhileAiCmds);
    EXPECT_EQ(after->getPosition(), Point3F(5.0f, 6.0f, 0.5f));
    EXPECT_EQ(after->mFacing, 1.25f);
    EXPECT_EQ(after->getScale(), Point3F(1.5f, 1.5f, 2.0f));
}

TEST_F(UnitSave, AnIdleUnitWritesNoWaypointsAndNoSequence)
{
    ASSERT_NE(mData, nullptr);
    RTSUnit* idle = ghost();
    const std::vector<std::uint8_t> bytes = save(*idle);
    // Move target, then a count of 0 and at once the empty sequence name.
    ASSERT_GT(bytes.size(), 13u);
    // The first 8 bytes are the two move target floats. The next four are the 32-bit count and the
    // fifth is the length byte of the name, which makes 13 in all.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 13),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
    RTSUnit* loaded = ghost();
    ASSERT_TRUE(load(*loaded, bytes, RTSUnit::SaveVersion));
    EXPECT_EQ(loaded->mPrimarySequence, -1);
    EXPECT_TRUE(loaded->mWaypoints.empty());
}

TEST_F(UnitSave, OlderLayoutsReadTheirOwnFields)
{
    ASSERT_NE(mData, nullptr);
    // The ghosts below are made with character id 4, so a character with that id is put in the
    // game's list first.
    CGC::get()->mCharacters.push_back(&character(4, {32, 32, 0}));
    struct Case
    {
        std::uint32_t version;
        bool groundFlagStored;
        bool waypointsKept;
    };
    // Version 202 has the extra float and adds its waypoints to those present. 203 still has the
    // float but replaces the list. 212 has no extra float and stores the ground flag.
    for (const Case& c : {Case{202, false, true}, Case{203, false, false}, Case{212, true, false}})
    {
        BlockBytes block;
        block.add(7.0f).add(8.0f);
        if (c.version < 204)
            block.add(99.0f);
        // One waypoint, (1, 1, 0). An extra float that was not skipped would be taken for this
        // count, and all later fields would be read from the wrong place.
        block.add(std::int32_t(1)).add(1.0f).add(1.0f).add(0.0f);
        // The old sequence number, then forward, cyclic, position, positioned,
        // type 0 and variant 0 (the ambient "anim_amb_00").
        block.add(std::int32_t(5)).add(std::uint8_t(1)).add(std::uint8_t(0)).add(0.0f).add(std::uint8_t(0));
        block.add(std::uint8_t(0)).add(std::int32_t(0));
        if (c.groundFlagStored)
            block.add(std::uint8_t(1));
        block.text("").tail(2.0f, 3.0f, 0.0f);

        RTSUnit* unit = ghost(4);
        unit->mWaypoints = {Point3F(9, 9, 9)};
        ASSERT_TRUE(load(*unit, block.bytes, c.version)) << c.version;
        EXPECT_EQ(unit->mMoveTarget[0], 7.0f) << c.version;
        EXPECT_EQ(unit->mMoveTarget[1], 8.0f) << c.version;
        // The unit held one point and the block brings one: 2 when the old list is kept, 1 when it
        // is replaced.
        EXPECT_EQ(unit->mWaypoints.size(), c.waypointsKept ? 2u : 1u) << c.version;
        EXPECT_EQ(unit->mGroundTransform, c.groundFlagStored) << c.version;
        EXPECT_STREQ(unit->_getPrimarySeqName(), "anim_amb_00")
            << "rebuilt from type and variant, " << c.version;
        // The position lies near the end of the block, so it comes out right only if the fields
        // before it were read at their proper widths.
        EXPECT_EQ(unit->getPosition(), Point3F(2.0f, 3.0f, 0.0f)) << c.version;
    }
}

TEST_F(UnitSave, ADamagedBlockIsRefusedAndAppliesNothing)
{
    ASSERT_NE(mData, nullptr);
    RTSUnit* source = ghost();
    source->mMoveTarget[0] = 5.0f;
    source->mWaypoints = {Point3F(1, 2, 3)};
    const std::vector<std::uint8_t> whole = save(*source);
    RTSUnit* unit = ghost();
    // The cut takes every length from 0 to one byte short of the whole. The same unit is used
    // throughout, so anything a refused load left behind would still be there for the checks after
    // the loop.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
    {
        test::LogCapture log;
        EXPECT_FALSE(
            load(*unit, std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), RTSUnit::SaveVersion))
            << cut;
        // Which warning appears depends on the cut. Once the count of 1 can be read but fewer than
        // 12 bytes follow, the waypoint check may speak first.
        EXPECT_TRUE(log.contains("Warning: RTSUnit::loadFromStream - truncated.") ||
                    log.contains("Warning: RTSUnit::loadFromStream - waypoint count exceeds data."))
            << cut;
    }
    EXPECT_EQ(unit->mMoveTarget[0], 0.0f);
    EXPECT_TRUE(unit->mWaypoints.empty());

    std::vector<std::uint8_t> huge = whole;
    // Low byte first, this makes the count 0x0fffffff, or 268435455. It is still positive as a
    // signed number, but at 12 bytes a point it needs 3221225460 bytes, more than a signed 32-bit
    // size can hold.
    huge[8] = 0xff;
    huge[9] = 0xff;
    huge[10] = 0xff;
    huge[11] = 0x0f;
    test::LogCapture log;
    EXPECT_FALSE(load(*unit, huge, RTSUnit::SaveVersion));
    EXPECT_TRUE(log.contains("Warning: RTSUnit::loadFromStream - waypoint count exceeds data."));
    EXPECT_TRUE(unit->mWaypoints.empty());

    // Values that are not numbers, or a thread position off the sequence.
    struct Damage
    {
        // The offsets hold only for this block with its one waypoint: 8 + 4 + 12 gives 24 for the
        // name, whose length byte and two flag bytes lead to 27. Offset 16 is the waypoint's y.
        std::size_t offset;
        float value;
    };
    // Offsets: the move target at 0, the count at 8, the point at 12, the
    // empty name at 24, the thread position at 27.
    for (const Damage& d :
         {Damage{0, std::nanf("")}, Damage{16, INFINITY}, Damage{27, 1.5f}, Damage{27, -0.5f}})
    {
        std::vector<std::uint8_t> damaged = whole;
        // A float at offset 27 is not aligned, so its bytes are copied in and not assigned through
        // a float pointer.
        std::memcpy(damaged.data() + d.offset, &d.value, sizeof(float));
        test::LogCapture damage;
        EXPECT_FALSE(load(*unit, damaged, RTSUnit::SaveVersion)) << d.offset;
        EXPECT_TRUE(damage.contains("Warning: RTSUnit::loadFromStream - damaged values.")) << d.offset;
    }
    // The unit that refused the damaged blocks accepts this one, so the refusals came from the
    // changed values and left the unit able to load.
    EXPECT_TRUE(load(*unit, whole, RTSUnit::SaveVersion)) << "the undamaged block still reads";

    RTSUnit* server = mBodies.make(0, false);
    EXPECT_FALSE(load(*server, whole, RTSUnit::SaveVersion));
    // This reads the outer capture, which must still receive messages after the inner ones in the
    // loop have ended.
    EXPECT_TRUE(log.contains("Warning: RTSUnit::loadFromStream - not accessible from server object!"));
}

TEST_F(UnitSave, TheGhostsFirstUpdateRestoresThePlacement)
{
    ASSERT_NE(mData, nullptr);
    RTSUnit* source = ghost();
    source->setPosition(Point3F(5.0f, 6.0f, 0.0f), Point3F(0.0f, 0.0f, 0.5f));
    source->mFacing = 0.5f;
    const std::vector<std::uint8_t> block = save(*source);

    struct Case
    {
        // A tile of -1 means no placement, so the block's position (5, 6, 0) applies. With tile
        // (40, 41), the tile's centre wins over the block: 41 - 32 + 0.5 gives y = 9.5.
        TilePos placement;
        float yaw;
        Point3F expected;
        bool movedBeforeTheGhost = false;
    };
    // The map is 64 tiles wide: tile 40 has its centre at 8.5. The server's
    // own position in the same first update (no snap) does not move the ghost.
    // A server unit the game moved after it was handed the block (a fight
    // placing the party) keeps that place, and its ghost takes it.
    for (const Case& c : {Case{{-1, -1, -1}, 0.0f, Point3F(5.0f, 6.0f, 0.0f)},
                          Case{{40, 41, 0}, 1.5f, Point3F(8.5f, 9.5f, gGameMap->getFloorHeightAt(40, 41, 0))},
                          Case{{-1, -1, -1}, 0.0f, Point3F(2.5f, 3.5f, 0.0f), true}})
    {
        test::GamePair pair;
        ASSERT_TRUE(pair.connect());
        CCharacter& ada = character(7, {32, 32, 0});
        ada.setSpawnTile(c.placement);
        ada.setSpawnFacing(c.yaw);
        RTSUnit* server = CGC::get()->addCharacter(ada, false);
        ASSERT_NE(server, nullptr);
        mBodies.own(server);
        // Placing the character asks for a snap; this update carries none.
        server->mSnap = false;
        // The stream reads straight from block, which has to outlive it. Write access is off, so
        // the const_cast does not lead to a write. The unit takes over the stream, and the test
        // does not delete it.
        server->mPendingRestore =
            new MemStream(std::uint32_t(block.size()), const_cast<std::uint8_t*>(block.data()), true, false);
        server->mPendingRestoreSize = std::uint32_t(block.size());
        server->mPendingRestoreHasOrigin = true;
        // The origin is where the unit stood when it got the block. It has to be recorded before
        // the move below, because a position that differs from it is what marks the unit as moved.
        server->mPendingRestoreOrigin = server->getPosition();
        if (c.movedBeforeTheGhost)
            server->setPosition(c.expected, Point3F(0.0f, 0.0f, 0.0f));
        // Ghosting starts only now, since the pending block goes out with the ghost's first update
        // and has to be in place by then.
        pair.server->activateGhosting();
        RTSUnit* restored = pair.ghostOf<RTSUnit>(server);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(server->mPendingRestore, nullptr) << "the stream is used up";
        EXPECT_EQ(restored->getPosition(), c.expected) << c.placement.x;
        // The server must end at the same place as its ghost. In the first case that means it too
        // leaves its spawn tile for the saved position.
        EXPECT_EQ(server->getPosition(), c.expected) << c.placement.x;

        server->deleteObject();
        // The steps let the removal reach the client before the pair is torn down. The character
        // list is then emptied, so the next case can add character 7 afresh.
        pair.step(2);
        CGC::get()->mCharacters.clear();
    }
}
} // namespace
