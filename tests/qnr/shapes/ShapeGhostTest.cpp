// The shape's section of the ghost update, bit by bit, what a client copy
// does with it, and a server shape ghosted over an in-process connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/sound/sfx3DWorld.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"
#include "sim/netStringTable.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A shape whose inner records the test can reach, made the client's copy
/// on request.
class GhostShape : public ShapeBase
{
public:
    // Sets the flag by hand, without a connection. It has to come before the datablock is given
    // and the shape registered, as clientShape() does.
    void makeGhost() { mNetFlags |= ClientGhost; }
    BitSet& meshBits() { return mMeshHidden; }
    // Goes through make(), so even a read may create the slots. A test that cares whether slots
    // exist asks imageSlotsMade() first and calls this only after a mount.
    MountedImage& image(std::int32_t slot) { return mMountedImageList.make(slot); }
    bool imageSlotsMade() const { return mMountedImageList.made(); }
    float fadeElapsed() const { return mFadeElapsed; }
    float fadeDelay() const { return mFadeDelay; }
};

// The sample shape as file bytes, with one name changed to "run" so that a sequence can be asked
// for by name. The tests find it as sequence 1.
std::string sampleShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[12] = "run";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// Bits of a stream as text of 0 and 1, from bit `from` to `to`.
std::string bitsOf(const std::vector<std::uint8_t>& bytes, std::int32_t from, std::int32_t to)
{
    std::string text;
    // Bits are taken from the lowest of each byte upwards: bit 10 is bit 2 of byte 1.
    for (std::int32_t i = from; i < to; ++i)
        text += ((bytes[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1) ? '1' : '0';
    return text;
}

// Plays both ends of a ghost update in one process. section() packs a server shape into mBytes and
// notes the end in mEnd, and readInto() unpacks those bytes into a client copy, so the two are
// called in that order. Both sides use the same datablock, and a test may pack again at any time,
// which replaces the bytes.
class ShapeGhost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.write("ghost.dts", sampleShapeBytes());
        mData = new ShapeBaseData();
        mData->shapeName = StringTable::get().insert(mFolder.path("ghost.dts").c_str());
        // The fixed id matters: the test of bad updates sends 90 as an image to name a datablock
        // of the wrong kind.
        ASSERT_TRUE(mData->addToSim(90));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        ASSERT_TRUE(mPair.connect());
    }
    void TearDown() override
    {
        // The copies go with the connections, before their datablock.
        if (mPair.client.getPointer())
            mPair.client->deleteObject();
        if (mPair.server.getPointer())
            mPair.server->deleteObject();
        // The entries are object pointers that turn null on deletion, so objects a test or a
        // connection has already deleted are skipped. The shapes go before the datablock they use.
        for (SimObject* object : mOwned)
            if (object)
                object->deleteObject();
        mData->deleteObject();
    }

    // The shape is deleted in TearDown(), not by the test.
    GhostShape* serverShape()
    {
        auto* shape = new GhostShape();
        EXPECT_TRUE(shape->setDataBlock(mData));
        EXPECT_TRUE(shape->addToSim());
        mOwned.push_back(shape);
        return shape;
    }
    // A client copy that no connection made. It takes its datablock through onNewDataBlock(), and
    // the ghost flag is set first so that this and the registration already run as on a client.
    GhostShape* clientShape()
    {
        auto* shape = new GhostShape();
        shape->makeGhost();
        EXPECT_TRUE(shape->onNewDataBlock(mData, false));
        EXPECT_TRUE(shape->addToSim());
        mOwned.push_back(shape);
        return shape;
    }

    /// The shape's own section of an update with this mask, as bit text.
    std::string section(GhostShape* shape, std::uint32_t mask)
    {
        // The parent's sections come first in the stream, so packing them alone gives the bit at
        // which the shape's own section starts. Both streams begin at bit 0, and the parent has to
        // write the same number of bits both times.
        std::vector<std::uint8_t> before(4096, 0);
        BitStream parent(before.data(), static_cast<std::int32_t>(before.size()));
        (void)shape->GameBase::packUpdate(mPair.server, mask, &parent);
        mBytes.assign(4096, 0);
        BitStream full(mBytes.data(), static_cast<std::int32_t>(mBytes.size()));
        (void)shape->packUpdate(mPair.server, mask, &full);
        // The end of the whole update, not the length of the returned text, because the copy reads
        // the parent's sections too.
        mEnd = full.getBitPosition();
        return bitsOf(mBytes, parent.getBitPosition(), full.getBitPosition());
    }

    /// Reads the bytes of the last section() into the client copy.
    void readInto(GhostShape* client)
    {
        // Rounds up to whole bytes: 17 bits need 3. A new stream starts at bit 0 each time, so the
        // same update can be read more than once.
        BitStream in(mBytes.data(), (mEnd + 7) >> 3);
        client->unpackUpdate(mPair.client, &in);
    }

    /// A stream of the parent sections followed by hand-written bits.
    template <class Writer>
    void handWritten(GhostShape* from, Writer&& write)
    {
        // Starts from zeros so that no bits of an earlier update remain behind the hand-written
        // ones.
        mBytes.assign(4096, 0);
        BitStream out(mBytes.data(), static_cast<std::int32_t>(mBytes.size()));
        (void)from->GameBase::packUpdate(mPair.server, 0, &out);
        write(out);
        mEnd = out.getBitPosition();
    }

    // The engine and the kernel are declared first and so destroyed last, after the folder, the
    // connections and the object pointers.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"sbghost"};
    test::GamePair mPair;
    ShapeBaseData* mData = nullptr;
    std::vector<SimObjectPtr<SimObject>> mOwned;
    std::vector<std::uint8_t> mBytes;
    std::int32_t mEnd = 0;
};
} // namespace

TEST_F(ShapeGhost, SectionsAreWrittenAsTheirBitTablesSay)
{
    GhostShape* shape = serverShape();
    // None of the shape's bits: a single 0.
    EXPECT_EQ(section(shape, 0u), "0");
    // This bit selects nothing in the shape's own section, so the section stays as short as with
    // an empty mask.
    EXPECT_EQ(section(shape, ShapeBase::NoWarpBit), "0");

    // A first update of a bare shape: any 1, threads 0, sounds 0, images 0,
    // names 1, then cloak (not cloaked, not controlled, no fade, fully
    // visible), no name, 4 shown meshes with a short count, no skin.
    EXPECT_EQ(section(shape, 0xFFFFFFFFu), std::string("1") + "000" + "1" + "1" + "0" + "0" + "0" + "1" +
                                               "1" + "0" + "1" + "1" + "0010000" + "0000" + "1" + "0");

    // 127 mesh bits use a 7-bit count, 128 a 32-bit one.
    for (const std::uint32_t count : {127u, 128u})
    {
        // Resizes the bit set directly, as the sample shape has only 4 meshes and could not reach
        // the limit of the short count.
        shape->meshBits().setSize(count);
        const std::string bits = section(shape, ShapeBase::MeshHiddenBit);
        // For 127 meshes the section is 9 + 7 + 127 + 1 = 144 bits, for 128 it is 9 + 32 + 128 + 1
        // = 170. The last bit is the skin flag.
        const std::size_t countBits = count < 128 ? 7 : 32;
        // any, threads, sounds, images, names, cloak, name, meshes, short
        ASSERT_EQ(bits.size(), 9 + countBits + count + 1) << count;
        EXPECT_EQ(bits.substr(0, 9), std::string("10001001") + (count < 128 ? "1" : "0"));
    }
    // Back to the number of meshes the shape really has.
    shape->meshBits().setSize(4);

    // A thread destroyed with sequence -1 still goes out; a stopped sound goes
    // out as changed with play 0 and no id.
    ASSERT_TRUE(shape->setScriptThreadSequence(2, 1, true));
    ASSERT_TRUE(shape->destroyScriptThread(2));
    EXPECT_EQ(shape->getScriptThread(2).sequence, -1);
    const std::string thread = section(shape, ShapeBase::ThreadBit << 2);
    // any, threads, slots 0 and 1 off, slot 2 on, sequence -1 (32 ones), state 3
    EXPECT_EQ(thread.substr(0, 5), "11001");
    EXPECT_EQ(thread.substr(5, 32), std::string(32, '1'));
    // The sequence fills bits 5 to 36, so the state starts at bit 37.
    EXPECT_EQ(thread.substr(37, 2), "11");
    // any, threads, sounds, slot 0 unchanged, slot 1 changed with play 0,
    // slots 2 and 3 unchanged, images, names.
    EXPECT_EQ(section(shape, ShapeBase::SoundBit << 1), std::string("101") + "0" + "10" + "00" + "0" + "0");
}

TEST_F(ShapeGhost, AClientCopyFollowsThreadsMeshesNamesAndSkins)
{
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();
    ASSERT_TRUE(shape->setScriptThreadSequenceByName(0, "run"));
    // One shown mesh among hidden ones: a shifted or inverted bit would put it at another index or
    // change the count.
    shape->setAllMeshesHidden(true);
    shape->setMeshHiddenByIndex(2, false);
    shape->setShapeName("Sb Ghost Name");
    shape->setSkinName("sbGhostSkin");
    shape->setCloakedState(true);
    (void)section(shape, 0xFFFFFFFFu);
    // The key is a static shared by all shapes, so it is saved and put back. The value 17 only has
    // to be recognisable: the copy takes it as its last rendered frame while it reads the update.
    const std::uint32_t savedKey = ShapeBase::smRenderFrameKey;
    ShapeBase::smRenderFrameKey = 17;
    readInto(client);
    ShapeBase::smRenderFrameKey = savedKey;
    EXPECT_EQ(client->getLastRenderFrame(), 17u);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(client->getScriptThread(0).sequence, 1);
    EXPECT_NE(client->getScriptThread(0).thread, nullptr);
    ASSERT_EQ(client->getMeshHiddenCount(), 4u);
    for (std::int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(client->isMeshHidden(i), i != 2) << i;
        // The hidden state has to reach the shape instance as well as the copy's own bits.
        EXPECT_EQ(client->getShapeInstance()->getMeshObjects()[static_cast<std::size_t>(i)].forceHidden,
                  i != 2);
    }
    EXPECT_STREQ(client->getShapeName(), "Sb Ghost Name");
    EXPECT_STREQ(client->getSkinName(), "sbGhostSkin");
    EXPECT_TRUE(client->isCloaked());

    // Stopping a forward thread leaves the client's copy at its end.
    ASSERT_TRUE(shape->stopScriptThread(0));
    (void)section(shape, ShapeBase::ThreadBit);
    readInto(client);
    ASSERT_NE(client->getScriptThread(0).thread, nullptr);
    // The copy keeps its thread, moved to the end and held there by a time scale of 0, instead of
    // dropping it.
    EXPECT_FLOAT_EQ(client->getScriptThread(0).thread->getPos(), 1.0f);
    EXPECT_EQ(client->getScriptThread(0).thread->getTimeScale(), 0.0f);

    // Local changes on the client give way to the server's set.
    client->setAllMeshesHidden(false);
    (void)section(shape, ShapeBase::MeshHiddenBit);
    readInto(client);
    EXPECT_TRUE(client->isMeshHidden(0));
    EXPECT_FALSE(client->isMeshHidden(2));

    // Names are kept or cleared by text and tag.
    shape->setShapeName("");
    // Clearing the name is a change like any other and has to be sent.
    EXPECT_NE(shape->getDirtyMask() & ShapeBase::NameBit, 0u);
    EXPECT_STREQ(shape->getShapeName(), "");
    // The literal is split because a, b and c are hex digits: written in one piece they would
    // become part of the \x escape. Neither text has a number after the leading byte, and both
    // leave the name empty.
    for (const char* tag : {"\x01", "\x01"
                                    "abc"})
    {
        shape->setShapeName(tag);
        // The message skips the leading control byte to stay printable.
        EXPECT_STREQ(shape->getShapeName(), "") << tag + 1;
    }
    // On a client copy these calls change nothing; the skin received from the server stays.
    client->setShapeName("ignored");
    client->setSkinName("ignored");
    EXPECT_STREQ(client->getSkinName(), "sbGhostSkin");
}

TEST_F(ShapeGhost, ADelayedFadeRunsOnceItsDelayPassed)
{
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();
    shape->startFade(1.0f, 0.1f, true);
    // cloak 1, not cloaked, not controlled, fade not running, fully visible.
    EXPECT_EQ(section(shape, ShapeBase::CloakBit).substr(0, 10), "1000"
                                                                 "1"
                                                                 "1"
                                                                 "00"
                                                                 "0"
                                                                 "1");
    std::int32_t ticks = 0;
    // Cleared so that the loop below sees the bit only when a tick sets it again.
    shape->clearDirtyBits(ShapeBase::CloakBit);
    // The limit of 10 ends the loop if the bit is never set.
    while ((shape->getDirtyMask() & ShapeBase::CloakBit) == 0 && ticks < 10)
    {
        // Character 8 is the flag of a running fade. It stays 0 for as long as the delay lasts.
        EXPECT_EQ(section(shape, ShapeBase::CloakBit).substr(8, 1), "0");
        shape->processTick(nullptr);
        ++ticks;
    }
    // Three ticks of 32 ms make 0.096 s, still short of the delay; the fourth passes it.
    EXPECT_EQ(ticks, 4); // 0.128 s is the first tick at or past 0.1 s
    EXPECT_EQ(section(shape, ShapeBase::CloakBit).substr(8, 2), "11");
    readInto(client);
    EXPECT_TRUE(client->isFading());
    EXPECT_EQ(client->getFadeVal(), 1.0f);
    // The copy begins its fade from zero with no delay of its own, since the server has already
    // waited before sending it.
    EXPECT_EQ(client->fadeElapsed(), 0.0f);
    EXPECT_EQ(client->fadeDelay(), 0.0f);
}

TEST_F(ShapeGhost, AFireCountThatWrapsStillFires)
{
    auto* imageData = new ShapeBaseImageData();
    ASSERT_TRUE(imageData->addToSim(91));
    mOwned.push_back(imageData);
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();
    ASSERT_TRUE(shape->mountImage(imageData, 1, true, NetStringRef()));
    // Written directly to reach the last value before the wrap without firing seven times.
    shape->image(1).fireCount = 7;
    (void)section(shape, ShapeBase::ImageBit << 1);
    readInto(client);
    ASSERT_EQ(client->getMountedImage(1), imageData);
    // The first update hands over the count as it stands.
    EXPECT_EQ(client->image(1).fireCount, 7);
    EXPECT_TRUE(client->image(1).loaded);

    // The image has no state that would lead here, so 5 serves as a mark: it survives unless the
    // update makes the copy enter a state.
    client->image(1).state = 5;
    shape->image(1).fireCount = 0;
    (void)section(shape, ShapeBase::ImageBit << 1);
    readInto(client);
    EXPECT_EQ(client->image(1).fireCount, 0);
    // Going from 7 to 0 replaced the mark, so the counts are compared for being different, not for
    // being greater.
    EXPECT_EQ(client->image(1).state, 0);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // The same counts again enter nothing.
    client->image(1).state = 5;
    // Reads the bytes of the last section() again; nothing is packed in between.
    readInto(client);
    EXPECT_EQ(client->image(1).state, 5);
}

TEST_F(ShapeGhost, OnlyAShapeThatMountsAnImageHoldsImageSlots)
{
    auto* imageData = new ShapeBaseImageData();
    ASSERT_TRUE(imageData->addToSim(92));
    mOwned.push_back(imageData);
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();

    // Asking after, and setting the states of, empty slots makes none.
    EXPECT_EQ(shape->getMountedImage(2), nullptr);
    EXPECT_STREQ(shape->getImageState(2), "");
    shape->setImageTriggerState(2, true);
    shape->setImageAmmoState(2, true);
    shape->setImageLoadedState(2, true);
    shape->setImageGenericTriggerState(2, 1, true);
    // There is nothing to unmount, and the call reports that without making the slots.
    EXPECT_FALSE(shape->unmountImage(2));
    (void)section(shape, 0xFFFFFFFFu);
    readInto(client);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    // The full update has been read by now, so neither packing nor unpacking the image section
    // makes slots on its own.
    EXPECT_FALSE(shape->imageSlotsMade());
    EXPECT_FALSE(client->imageSlotsMade());

    ASSERT_TRUE(shape->mountImage(imageData, 2, true, NetStringRef()));
    EXPECT_TRUE(shape->imageSlotsMade());
    // Read through getImageSlot(); image() would go through make() and prove less.
    EXPECT_TRUE(shape->getImageSlot(2).loaded);
    (void)section(shape, ShapeBase::ImageBit << 2);
    readInto(client);
    EXPECT_TRUE(client->imageSlotsMade());
    EXPECT_EQ(client->getMountedImage(2), imageData);
    EXPECT_EQ(client->getMountedImage(0), nullptr);

    // The slots outlive the unmount with their count of changes.
    const std::uint32_t generation = shape->image(2).generation;
    // From here on the slots exist on both sides, so image() no longer affects what is tested.
    EXPECT_TRUE(shape->unmountImage(2));
    EXPECT_EQ(shape->getMountedImage(2), nullptr);
    EXPECT_GT(shape->image(2).generation, generation);
    (void)section(shape, ShapeBase::ImageBit << 2);
    readInto(client);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(client->getMountedImage(2), nullptr);

    ASSERT_TRUE(shape->mountImage(imageData, 2, false, NetStringRef()));
    (void)section(shape, ShapeBase::ImageBit << 2);
    readInto(client);
    EXPECT_EQ(client->getMountedImage(2), imageData);
    // The first mount sent loaded as true, so this also shows that the emptied slot does not pass
    // on its old flag.
    EXPECT_FALSE(client->image(2).loaded);
}

TEST_F(ShapeGhost, BadUpdatesEndInAPacketError)
{
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();
    struct Case
    {
        const char* what;
        std::function<void(BitStream&)> write;
        const char* error;
    };
    // Writes the section up to the datablock id of slot 0 and stops there, as the id alone has to
    // end the reading.
    const auto imageId = [](BitStream& out, std::int32_t id)
    {
        out.writeFlag(true);  // any
        out.writeFlag(false); // threads
        out.writeFlag(false); // sounds
        out.writeFlag(true);  // images
        out.writeFlag(true);  // slot 0
        out.writeFlag(true);  // present
        // Ids travel less 3 in 14 bits: 90 goes as 87 and 16000 as 15997. Both fit below 16384, so
        // the reader gets exactly the id meant.
        out.writeInt(id - 3, 14);
    };
    const auto thread = [](BitStream& out, std::int32_t sequence)
    {
        out.writeFlag(true);
        out.writeFlag(true);
        out.writeFlag(true);
        // The full 32 bits keep the sign, so -7 arrives as -7. The shape's last sequence is 1,
        // which makes 2 the first one past the end. Of the negative values, -1 stands for a
        // destroyed thread and is no error.
        out.writeInt(sequence, 32);
        out.writeInt(0, 2);
        out.write(1.0f);
        out.write(0.0f);
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(false);
    };
    // The eight flags are any, no threads, sounds or images, then names, no cloak, no name, and
    // meshes. No mesh bits follow the count, because the count alone has to be refused.
    const auto meshes = [](BitStream& out, std::uint32_t count)
    {
        for (bool bit : {true, false, false, false, true, false, false, true})
            out.writeFlag(bit);
        // writeFlag() returns the flag it wrote, so the stream and this branch agree on the width
        // of the count.
        if (out.writeFlag(count < 128))
            out.writeInt(static_cast<std::int32_t>(count), 7);
        else
            out.writeInt(static_cast<std::int32_t>(count), 32);
    };
    const Case cases[] = {
        {"a shape datablock as image", [&](BitStream& out) { imageId(out, 90); },
         "Invalid packet (mounted images)."},
        {"an unknown image", [&](BitStream& out) { imageId(out, 16000); },
         "Invalid packet (mounted images)."},
        {"a sequence past the shape's", [&](BitStream& out) { thread(out, 2); },
         "Invalid packet (script threads)."},
        {"a negative sequence", [&](BitStream& out) { thread(out, -7); }, "Invalid packet (script threads)."},
        {"five meshes on a shape of four", [&](BitStream& out) { meshes(out, 5); },
         "Invalid packet (hidden meshes)."},
        {"a huge mesh count", [&](BitStream& out) { meshes(out, 0xFFFFFFF0u); },
         "Invalid packet (hidden meshes)."},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so that a case that raises no error cannot pass on the text of
        // the one before.
        NetConnection::setLastErrorText("%s", "");
        handWritten(shape, c.write);
        readInto(client);
        EXPECT_STREQ(NetConnection::getLastErrorText(), c.error) << c.what;
    }
    // All the cases were read into the same copy, so these checks show that no refused update left
    // an image, a thread or a changed mesh count behind.
    EXPECT_EQ(client->getMountedImage(0), nullptr);
    EXPECT_EQ(client->getScriptThread(0).sequence, -1);
    EXPECT_EQ(client->getMeshHiddenCount(), 4u);
    // The error text is static and would otherwise be seen by later tests.
    NetConnection::setLastErrorText("%s", "");
}

TEST_F(ShapeGhost, AControlledShapeTravelsOverTheConnection)
{
    MoveManager::resetInput();
    // Makes $mvTriggerCount0, set further down, an input of the moves. It is undone at the end of
    // the test.
    MoveManager::registerVariables();
    // Defined on the class because this datablock has no name of its own.
    Con::evaluateText("function ShapeBaseData::onTrigger(%this, %obj, %index, %state)"
                      "{ $sbGhostTriggers = $sbGhostTriggers @ %index @ %state @ \" \"; }");
    Con::setVariableText("$sbGhostTriggers", "");
    SFXSystem::init();
    SFX3DWorld world;
    // The world lives on this test's stack while the global points to it, so the old pointer has
    // to be put back before the test returns.
    SFX3DWorld* const savedWorld = gSFX3DWorld;
    gSFX3DWorld = &world;
    GhostShape* shape = serverShape();
    mPair.server->activateGhosting();
    mPair.server->setControlObject(shape);
    // Gives the connection time to ghost the shape and to make the copy its control object. Until
    // then the lookup below could find nothing.
    mPair.step(12);
    auto* ghost = dynamic_cast<ShapeBase*>(mPair.client->getControlObject());
    ASSERT_NE(ghost, nullptr);
    // The copy became the listener by being controlled; the test never sets it.
    EXPECT_EQ(world.getListener(), ghost);

    ASSERT_TRUE(shape->setScriptThreadSequenceByName(0, "run"));
    shape->setMeshHiddenByIndex(1, true);
    shape->setCloakedState(true);
    shape->setShapeName("Sb Wire Name");
    mPair.step(6);
    EXPECT_EQ(ghost->getScriptThread(0).sequence, 1);
    EXPECT_TRUE(ghost->isMeshHidden(1));
    EXPECT_FALSE(ghost->isMeshHidden(0));
    EXPECT_TRUE(ghost->isCloaked());
    EXPECT_TRUE(ghost->isControlled());
    EXPECT_STREQ(ghost->getShapeName(), "Sb Wire Name");

    // Asking for the sequence it plays sends nothing.
    shape->clearDirtyBits(0xFFFFFFFFu);
    // The call still reports success, although the thread already plays sequence 1 and no bit is
    // set.
    ASSERT_TRUE(shape->setScriptThreadSequence(0, 1, true));
    EXPECT_EQ(shape->getDirtyMask(), 0u);

    // A slot sound reaches the copy by its datablock id; the server forgets
    // one that does not loop half a second later, without telling it.
    auto* once = new SFXDescription();
    ASSERT_TRUE(once->addToSim(93));
    mOwned.push_back(once);
    auto* track = new SFXTrack(once);
    ASSERT_TRUE(track->addToSim(94));
    mOwned.push_back(track);
    shape->playSlotSound(2, track);
    mPair.step(2);
    EXPECT_TRUE(ghost->getSoundSlot(2).play);
    // Both ends run in one process with one set of objects, so looking up the id gives the very
    // same track.
    EXPECT_EQ(ghost->getSoundSlot(2).track.getPointer(), track);
    mPair.step(20);
    EXPECT_FALSE(shape->getSoundSlot(2).play);
    // The two sides differ on purpose: the server has dropped the sound, while the copy still
    // holds its slot as playing.
    EXPECT_TRUE(ghost->getSoundSlot(2).play);

    Con::setVariableInt("$mvTriggerCount0", 1);
    mPair.step(6);
    // Trigger index 0 followed by state 1: one press, reported once.
    EXPECT_EQ(test::variable("$sbGhostTriggers"), "01 ");
    mPair.server->setControlObject(nullptr);
    // The copy is deleted in TearDown(), after this world is gone, so the world lets go of it
    // here.
    world.setListener(nullptr);
    gSFX3DWorld = savedWorld;
    SFXSystem::destroy();
    MoveManager::unregisterVariables();
    MoveManager::resetInput();
}

TEST_F(ShapeGhost, AClientFiresOnlyForACounterChangeOrAFiringFirstUpdate)
{
    // "Ready" (trigger down -> "Fire") and "Fire" (fires, 0.1 s, -> "Ready").
    auto* imageData = new ShapeBaseImageData();
    const auto name = [](const char* text) { return StringTable::get().insert(text, true); };
    // The field arrays run in parallel by state number, and a transition is indexed by its cause
    // first and then by the state it leaves. Here state 0 goes to "Fire" on the trigger, and state
    // 1 returns to "Ready" after 0.1 s.
    imageData->fieldStateName[0] = name("Ready");
    imageData->fieldTransition[ShapeBaseImageData::OnTriggerDown][0] = name("Fire");
    imageData->fieldStateName[1] = name("Fire");
    imageData->fieldFire[1] = true;
    imageData->fieldTimeoutValue[1] = 0.1f;
    imageData->fieldTransition[ShapeBaseImageData::OnTimeout][1] = name("Ready");
    ASSERT_TRUE(imageData->addToSim(96));
    mOwned.push_back(imageData);
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();
    ASSERT_TRUE(shape->mountImage(imageData, 0, true, NetStringRef()));
    (void)section(shape, ShapeBase::ImageBit);
    readInto(client);
    EXPECT_STREQ(client->getImageState(0), "Ready");

    // The trigger alone does not take the copy into "Fire", not even after
    // its own updates.
    shape->image(0).triggerDown = true;
    (void)section(shape, ShapeBase::ImageBit);
    readInto(client);
    EXPECT_TRUE(client->image(0).triggerDown);
    // Half a second is well past the 0.1 s of "Fire". The copy knows the trigger is down and still
    // waits for the server.
    client->tickImageState(0, 0.5f);
    EXPECT_STREQ(client->getImageState(0), "Ready");

    // The server fires: the changed count does.
    shape->image(0).triggerDown = false;
    // The field was set back just before, so this call sees the trigger go down and takes the
    // transition that writing the field skipped.
    shape->setImageTriggerState(0, true);
    ASSERT_STREQ(shape->getImageState(0), "Fire");
    (void)section(shape, ShapeBase::ImageBit);
    readInto(client);
    EXPECT_STREQ(client->getImageState(0), "Fire");
    EXPECT_TRUE(client->isImageFiring(0));

    // A copy made while the carrier fires starts in "Fire"; one made after
    // the shot starts in "Ready".
    for (const bool firing : {true, false})
    {
        // The first round finds the carrier still in "Fire". For the second the trigger is
        // released before the 0.1 s run out, since "Ready" with the trigger down leads to "Fire"
        // again.
        if (!firing)
        {
            shape->setImageTriggerState(0, false);
            shape->tickImageState(0, 0.1f);
        }
        ASSERT_EQ(shape->isImageFiring(0), firing);
        auto* fresh = new GhostShape();
        fresh->makeGhost();
        // Not registered yet: the update is read first, as the very first one this copy gets.
        ASSERT_TRUE(fresh->onNewDataBlock(mData, false));
        (void)section(shape, ShapeBase::ImageBit);
        readInto(fresh);
        EXPECT_STREQ(fresh->getImageState(0), firing ? "Fire" : "Ready");
        // The count is 1 in both rounds, so it cannot be what decides the starting state; that
        // depends on whether the carrier is firing.
        EXPECT_EQ(fresh->image(0).fireCount, 1);
        ASSERT_TRUE(fresh->addToSim());
        mOwned.push_back(fresh);
    }
}

TEST_F(ShapeGhost, TheControlledCopyShowsTheFirstPersonShapeOfItsImage)
{
    auto* imageData = new ShapeBaseImageData();
    imageData->shapeName[0] = StringTable::get().insert(mFolder.path("ghost.dts").c_str(), true);
    // The same file serves as third-person and first-person shape, so only the index tells which
    // one is shown.
    imageData->shapeName[1] = imageData->shapeName[0];
    // One unit along the y axis. The position expected at the end of the test follows from this.
    imageData->eyeOffset.setPosition(Point3F(0, 1, 0));
    imageData->fieldStateName[0] = StringTable::get().insert("Ready", true);
    ASSERT_TRUE(imageData->addToSim(97));
    mOwned.push_back(imageData);
    String error;
    ASSERT_TRUE(imageData->preload(true, error)) << error.c_str();
    ASSERT_TRUE(imageData->useFirstPersonShape);

    GhostShape* shape = serverShape();
    ASSERT_TRUE(shape->mountImage(imageData, 0, true, NetStringRef()));
    mPair.server->activateGhosting();
    mPair.server->setControlObject(shape);
    mPair.step(12);
    auto* ghost = dynamic_cast<ShapeBase*>(mPair.client->getControlObject());
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(ghost->getMountedImage(0), imageData);
    // A copy no connection controls shows the third-person shape.
    GhostShape* otherGhost = clientShape();
    (void)section(shape, ShapeBase::ImageBit);
    readInto(otherGhost);
    ASSERT_EQ(otherGhost->getMountedImage(0), imageData);
    EXPECT_TRUE(ghost->isFirstPerson());
    // Index 1 is the first-person shape and 0 the third-person one. The same image gives both
    // answers, depending on whether the copy is controlled.
    EXPECT_EQ(ghost->shownShapeIndex(0), 1);
    EXPECT_EQ(otherGhost->shownShapeIndex(0), 0);
    // In first person the image sits at the eye, moved by its eye offset.
    MatrixF eye;
    ghost->getEyeTransform(&eye);
    MatrixF at;
    ghost->getImageTransform(0, &at);
    // Column 1 of the eye's matrix is its y axis in world space, so an offset of (0, 1, 0) lands
    // at the eye's position plus that column. Only the position is compared.
    EXPECT_LT((at.getPosition() - (eye.getPosition() + eye.getColumn3F(1))).length(), 1e-4f);
    mPair.server->setControlObject(nullptr);
}

TEST_F(ShapeGhost, ReceivedSkinsPrefixesAndFireEventsReachTheClientsImage)
{
    auto* imageData = new ShapeBaseImageData();
    imageData->shapeName[0] = StringTable::get().insert(mFolder.path("ghost.dts").c_str(), true);
    imageData->fieldStateName[0] = StringTable::get().insert("Ready", true);
    // No transition leads to this state, so the test has to enter it by hand.
    imageData->fieldStateName[1] = StringTable::get().insert("Fire", true);
    imageData->fieldFire[1] = true;
    imageData->lightType = ShapeBaseImageData::WeaponFireLight;
    ASSERT_TRUE(imageData->addToSim(98));
    mOwned.push_back(imageData);
    String error;
    ASSERT_TRUE(imageData->preload(true, error)) << error.c_str();
    GhostShape* shape = serverShape();
    GhostShape* client = clientShape();
    ASSERT_TRUE(shape->mountImage(imageData, 0, true, NetStringRef("sbGhostRed")));
    (void)section(shape, ShapeBase::ImageBit);
    readInto(client);
    ASSERT_EQ(client->getMountedImage(0), imageData);
    EXPECT_EQ(client->image(0).appliedSkin, String("sbGhostRed"));
    // Re-skinning changes materials, so the instance needs a list of its own; changing a shared
    // one would affect other users of the shape.
    EXPECT_TRUE(client->getImageSlot(0).shapeInstance[0]->ownMaterialList());
    // Without a skin the client's shape has its own materials all the same.
    ASSERT_TRUE(shape->mountImage(imageData, 1, true, NetStringRef()));
    (void)section(shape, ShapeBase::ImageBit << 1);
    readInto(client);
    ASSERT_EQ(client->getMountedImage(1), imageData);
    EXPECT_TRUE(client->getImageSlot(1).shapeInstance[0]->ownMaterialList());

    // Another skin on the same image re-skins it in place; a new prefix is
    // stored without mounting again.
    const std::uint32_t generation = client->image(0).generation;
    // The same datablock in the same slot, with only the skin different. A real mount would raise
    // the generation noted above, and the copy's has to stay.
    ASSERT_TRUE(shape->mountImage(imageData, 0, true, NetStringRef("sbGhostBlue")));
    shape->setImageScriptAnimPrefix(0, NetStringRef("sbGhostCrouch"));
    (void)section(shape, ShapeBase::ImageBit);
    readInto(client);
    EXPECT_EQ(client->image(0).generation, generation);
    EXPECT_EQ(client->image(0).appliedSkin, String("sbGhostBlue"));
    EXPECT_STREQ(client->image(0).scriptAnimPrefix.getString(), "sbGhostCrouch");

    // A fire event starts the fire light now.
    Sim::advanceTime(700);
    shape->enterImageState(0, 1, false);
    // The copy follows this count: it goes from 0 to 1, which makes it enter "Fire" and start the
    // light.
    ASSERT_EQ(shape->image(0).fireCount, 1);
    (void)section(shape, ShapeBase::ImageBit);
    readInto(client);
    EXPECT_STREQ(client->getImageState(0), "Fire");
    EXPECT_EQ(client->image(0).lightStart, Sim::getCurrentTime());
}
