/*
 * Checks how datablocks get their ids, modified keys, group and set membership, written form and
 * preload calls, both through direct C++ calls and through script text. The fixture builds a
 * script engine and a sim kernel for each test and resets the static counters of SimDataBlock
 * around it, since ids and keys run on from one block to the next. A helper takes a block through
 * naming, id and add, in that order. Small subclasses fail, count or log the preload and packing
 * calls, so a test can read from a block's state which steps ran and in what order.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "qnr/gamebase/gameConnection.h"
#include "support/logCapture.h"

namespace
{
class DataBlock : public ::testing::Test
{
protected:
    // GoogleTest calls this once the fixture's members are built, so the counters restart with the
    // engine and kernel already up. Tests that expect the exact ids 3 and 4 depend on it.
    void SetUp() override { SimDataBlock::resetCounters(); }
    void TearDown() override { SimDataBlock::resetCounters(); }

    // Declared before the kernel, so it is built first and destroyed last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

/// What the interpreter does for a datablock declaration.
SimDataBlock* declare(const char* name, SimDataBlock* block = nullptr)
{
    // A caller hands in its own block when it needs a subclass or has written fields beforehand.
    if (!block)
        block = new SimDataBlock;
    // The result of the naming is dropped, so a refused name does not stop the declaration.
    if (name)
        (void)block->assignName(name);
    // The id comes before the add, and a block that gets no id is not added at all. A block that
    // reaches the sim without assignId takes an ordinary id and stays out of the datablock group.
    if (!block->assignId() || !block->addToSim())
    {
        // This also frees a block the caller passed in, so after a null result the caller must not
        // use its own pointer any more.
        delete block;
        return nullptr;
    }
    return block;
}

// Looked up by name at each call. The cast gives null if the name is not found or belongs to
// something other than a set, and callers use the result without a check.
SimSet* dataBlockSet()
{
    return dynamic_cast<SimSet*>(Sim::lookupObject("DataBlockSet"));
}

// The text form of the object at indent 0. The length is taken from the stream, so the buffer
// needs no terminating null.
std::string written(SimObject* object)
{
    MemStream stream(1024);
    SimObjectText::write(object, stream, 0, 0);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Fails its preload for server and client alike, with the fixed reason "no shape" that the tests
// look for in the log.
class FailingBlock : public SimDataBlock
{
public:
    static ConcreteClassRep<FailingBlock> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimDataBlock::registerFields(); }

    bool preload(bool server, String& errorText) override
    {
        errorText = "no shape";
        return false;
    }
};
// Scripts find the class by this registered name, not by the C++ one: "datablock
// FailingTestData(Broken)" makes a FailingBlock.
ConcreteClassRep<FailingBlock> FailingBlock::sClassRep("FailingTestData", "TypeFailingTestData",
                                                       &SimDataBlock::sClassRep, "");

/// Counts the preloads a declaration asks for.
class CountedBlock : public SimDataBlock
{
public:
    static ConcreteClassRep<CountedBlock> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimDataBlock::registerFields(); }

    bool preload(bool server, String& errorText) override
    {
        // Client preloads pass without being counted, so the number is that of declarations and
        // redeclarations that preloaded on the server side.
        mServerPreloads += server ? 1 : 0;
        return true;
    }
    int mServerPreloads = 0;
};
ConcreteClassRep<CountedBlock> CountedBlock::sClassRep("CountedTestData", "TypeCountedTestData",
                                                       &SimDataBlock::sClassRep, "");

/// Sends one field through its own packing and notes each step of a reload.
class PackedBlock : public SimDataBlock
{
public:
    static ConcreteClassRep<PackedBlock> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimDataBlock::registerFields(); }

    // The base class is not called, so the stream holds just the 16-bit number and the string.
    // unpackData must read them in the same order and with the same width.
    void packData(BitStream* stream) override
    {
        steps += "pack ";
        stream->writeInt(mSpeed, 16);
        stream->writeString("fast");
    }
    void unpackData(BitStream* stream) override
    {
        // Room for 255 characters and the terminating null.
        char text[256];
        mSpeed = stream->readInt(16);
        const bool read = stream->readString(text);
        // The values read go into the step text, so a wrong width or order shows up in the final
        // comparison. For a speed of 1234 this adds "unpack 1234 fast ".
        steps += "unpack " + std::to_string(mSpeed) + (read ? std::string(" ") + text : "") + " ";
    }
    bool preload(bool server, String& errorText) override
    {
        steps += server ? "server " : "client ";
        return true;
    }
    // Has no trailing space, unlike the other steps, so it is expected to end the text.
    void inspectPostApply() override { steps += "applied"; }

    std::int32_t mSpeed = 0;
    std::string steps;
};
ConcreteClassRep<PackedBlock> PackedBlock::sClassRep("PackedTestData", "TypePackedTestData",
                                                     &SimDataBlock::sClassRep, "");

// A field without a value and one with an empty value both come back as "".
std::string field(SimObject* object, const char* name)
{
    const char* value = object->getDataField(StringTable::get().insert(name), nullptr);
    return value ? value : "";
}
} // namespace

TEST_F(DataBlock, DeclaredDataBlocksTakeIdsFromThreeUpward)
{
    SimDataBlock* first = declare("FirstData");
    // Built by hand so that a field can be written before the id is assigned.
    SimDataBlock* second = new SimDataBlock;
    // The declaration's field writes take keys before the block is added.
    second->setDataField(StringTable::get().insert("internalName"), nullptr, "x");
    second = declare("SecondData", second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getId(), 3u);
    EXPECT_EQ(second->getId(), 4u);
    EXPECT_EQ(first->getModifiedKey(), 1u);
    // Only the order is checked, because the field write above has used up keys as well.
    EXPECT_GT(second->getModifiedKey(), first->getModifiedKey());
    EXPECT_EQ(first->getGroup(), Sim::getDataBlockGroup());
    EXPECT_TRUE(dataBlockSet()->isMember(first));
    EXPECT_EQ(Sim::getDataBlockGroup()->at(0), first);
    EXPECT_EQ(Sim::getDataBlockGroup()->at(1), second);
}

TEST_F(DataBlock, CreatedThroughTheEngineInterfaceTakesAnOrdinaryId)
{
    // A null file name gives a handle for the running program itself, so the lookup finds a
    // function the test binary exports.
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using Create = SimDataBlock* (*)();
    auto create = reinterpret_cast<Create>(dlsym(library, "fnSimDataBlock_create"));
    ASSERT_NE(create, nullptr);
    SimDataBlock* block = create();
    ASSERT_TRUE(block->isProperlyAdded());
    EXPECT_GE(block->getId(), 16451u);
    // The create call leaves one reference on the new block.
    EXPECT_EQ(block->getRefCount(), 1u);
    EXPECT_TRUE(dataBlockSet()->isMember(block));
    EXPECT_FALSE(Sim::getDataBlockGroup()->isMember(block));
    block->deleteObject();
    dlclose(library);
}

TEST_F(DataBlock, OutOfRangeIdJoinsOnlyTheSetAndWritesAsNew)
{
    auto* block = new SimDataBlock;
    ASSERT_TRUE(block->assignName("Far"));
    // An explicit id bypasses assignId. 20000 lies above the datablock range, so the block joins
    // the set but not the group.
    ASSERT_TRUE(block->addToSim(20000));
    EXPECT_TRUE(dataBlockSet()->isMember(block));
    EXPECT_FALSE(Sim::getDataBlockGroup()->isMember(block));
    // The first 22 characters are exactly the header up to the space before the brace. The keyword
    // is "new" here and "datablock" for the block below, whose id is in the range.
    EXPECT_EQ(written(block).substr(0, 22), "new SimDataBlock(Far) ");

    SimDataBlock* near = declare("Near");
    EXPECT_EQ(written(near),
              "datablock SimDataBlock(Near) {\r\n   canSave = \"1\";\r\n   canSaveDynamicFields = "
              "\"1\";\r\n};\r\n");
    block->deleteObject();
}

TEST_F(DataBlock, CountersRestartAndFollowTheGroup)
{
    ASSERT_NE(declare("A"), nullptr);
    ASSERT_NE(declare("B"), nullptr);
    // Empties the group and also puts the counters back, so the next declaration gets id 3 again
    // rather than 5.
    test::call({"deleteDataBlocks"});
    EXPECT_EQ(Sim::getDataBlockGroup()->size(), 0u);
    EXPECT_EQ(SimDataBlock::getNextModifiedKey(), 0u);
    SimDataBlock* again = declare("C");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getId(), 3u);

    auto* loaded = new SimDataBlock;
    ASSERT_TRUE(loaded->addToSim(40));
    // Sets the counters from the blocks present: with ids 3 and 40 in use, the next one is 41, and
    // the next key follows that of the block just added.
    test::call({"updateDataBlockId"});
    EXPECT_EQ(SimDataBlock::getNextDataBlockId(), 41u);
    EXPECT_EQ(SimDataBlock::getNextModifiedKey(), loaded->getModifiedKey() + 1);
}

TEST_F(DataBlock, StaticFieldWritesChangeTheKeyDynamicOnesDoNot)
{
    SimDataBlock* block = declare("Keyed");
    const std::uint32_t added = block->getModifiedKey();
    block->setDataField(StringTable::get().insert("someDynamic"), nullptr, "1");
    EXPECT_EQ(block->getModifiedKey(), added);
    block->setDataField(StringTable::get().insert("internalName"), nullptr, "inner");
    EXPECT_NE(block->getModifiedKey(), added);
}

TEST_F(DataBlock, IdsNeverReachTheOrdinaryRange)
{
    auto* loaded = new SimDataBlock;
    // Takes the last id of the range directly, which saves declaring thousands of blocks. The
    // counter only learns of it through updateDataBlockId.
    ASSERT_TRUE(loaded->addToSim(SimDataBlock::LastId));
    test::call({"updateDataBlockId"});
    test::LogCapture log;
    auto* extra = new SimDataBlock;
    EXPECT_FALSE(extra->assignId());
    EXPECT_TRUE(log.contains("SimDataBlock::assignId - all 16384 datablock ids are taken; '' gets none"));
    // The block was never added to the sim, so a plain delete is enough.
    delete extra;
}

TEST_F(DataBlock, PreloadFailuresAreReportedAndTheWalkGoesOn)
{
    // The helper does not preload, so even a block that will fail gets declared. The failure
    // appears only in the client walk below.
    ASSERT_NE(declare("Broken", new FailingBlock), nullptr);
    ASSERT_NE(declare("Fine"), nullptr);
    test::LogCapture log;
    test::call({"preloadClientDataBlocks"});
    EXPECT_TRUE(log.contains("Failed to preload client datablock, Broken: no shape"));
}

TEST_F(DataBlock, ScriptDeclarationTakesTheNextIdAndItsFields)
{
    Con::evaluateText("datablock CountedTestData(FirstScriptData) { speed = 3; };"
                      "datablock SimDataBlock(SecondScriptData) { speed = 5; };");
    // The cast also proves that the declaration made the registered subclass and not a plain
    // datablock.
    auto* first = dynamic_cast<CountedBlock*>(Sim::lookupObject("FirstScriptData"));
    SimObject* second = Sim::lookupObject("SecondScriptData");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getId(), 3u);
    EXPECT_EQ(second->getId(), 4u);
    EXPECT_EQ(field(first, "speed"), "3");
    EXPECT_EQ(field(second, "speed"), "5");
    EXPECT_EQ(first->getGroup(), Sim::getDataBlockGroup());
    EXPECT_EQ(second->getGroup(), Sim::getDataBlockGroup());
    EXPECT_TRUE(dataBlockSet()->isMember(first));
    EXPECT_EQ(first->mServerPreloads, 1);
}

TEST_F(DataBlock, RedeclarationUpdatesAndPreloadsAgainWithTheSameClassOnly)
{
    Con::evaluateText("datablock CountedTestData(Shared) { speed = 3; };");
    auto* block = dynamic_cast<CountedBlock*>(Sim::lookupObject("Shared"));
    ASSERT_NE(block, nullptr);

    // The class name in another case still counts as the same class. The existing block is kept,
    // takes the new field value and is preloaded a second time.
    Con::evaluateText("datablock countedtestdata(Shared) { speed = 4; };");
    EXPECT_EQ(Sim::lookupObject("Shared"), block);
    EXPECT_EQ(block->getId(), 3u);
    EXPECT_EQ(field(block, "speed"), "4");
    EXPECT_EQ(block->mServerPreloads, 2);
    EXPECT_EQ(Sim::getDataBlockGroup()->size(), 1u);

    test::LogCapture log;
    Con::evaluateText("datablock SimDataBlock(Shared) { speed = 9; };");
    EXPECT_TRUE(log.contains("<input> (1): Cannot re-declare data block Shared with a different class."));
    EXPECT_EQ(Sim::lookupObject("Shared"), block);
    // The refusal comes before the fields are written, so speed stays 4 and not 9.
    EXPECT_EQ(field(block, "speed"), "4");
    EXPECT_EQ(block->mServerPreloads, 2);
    // Neither redeclaration has used up an id: only 3 was taken.
    EXPECT_EQ(SimDataBlock::getNextDataBlockId(), 4u);
}

TEST_F(DataBlock, ScriptDeclarationFailures)
{
    test::LogCapture log;
    // SimObject exists but is no datablock class, while the next declaration names a class that
    // does not exist. Each has its own message.
    Con::evaluateText("datablock SimObject(PlainData) { a = 1; };");
    EXPECT_TRUE(log.contains("<input> (1): Unable to instantiate non-datablock class SimObject."));
    EXPECT_EQ(Sim::lookupObject("PlainData"), nullptr);
    Con::evaluateText("datablock NoSuchDataClass(PlainData) { a = 1; };");
    EXPECT_TRUE(log.contains("<input> (1): Unable to instantiate non-conobject class NoSuchDataClass."));

    Con::evaluateText("datablock FailingTestData(Broken) { a = 1; };");
    EXPECT_TRUE(log.contains("<input> (1): preload failed for Broken: no shape."));
    EXPECT_EQ(Sim::lookupObject("Broken"), nullptr);
    // A failed preload takes the block out of the group and the set again, not just out of the
    // name lookup.
    EXPECT_EQ(Sim::getDataBlockGroup()->size(), 0u);
    EXPECT_EQ(dataBlockSet()->size(), 0u);

    // With the range used up nothing is made, rather than a block with an ordinary id.
    auto* last = new SimDataBlock;
    ASSERT_TRUE(last->addToSim(SimDataBlock::LastId));
    test::call({"updateDataBlockId"});
    Con::evaluateText("datablock SimDataBlock(Overflow) { a = 1; };");
    EXPECT_TRUE(log.contains("SimDataBlock::assignId - all 16384 datablock ids are taken; '' gets none"));
    EXPECT_EQ(Sim::lookupObject("Overflow"), nullptr);
}

TEST_F(DataBlock, ReloadOnLocalClientPacksAndUnpacksTheDataBlock)
{
    auto* block = new PackedBlock;
    block->mSpeed = 1234;
    ASSERT_NE(declare("Packed", block), nullptr);
    // Drops whatever the declaration recorded, so the comparisons see the reload alone.
    block->steps.clear();
    // Without a connection to a server nothing happens.
    Con::evaluateText("Packed.reloadOnLocalClient();");
    EXPECT_EQ(block->steps, "");

    GameConnection connection;
    GameConnection::setConnectionToServer(&connection);
    Con::evaluateText("Packed.reloadOnLocalClient();");
    // The connection lives on this function's stack, so the global pointer has to be cleared
    // before it goes out of scope.
    GameConnection::setConnectionToServer(nullptr);
    // Packing and unpacking happen on the same object, between the server preload and the client
    // preload. The speed 1234 and the text "fast" survive the trip through the stream.
    EXPECT_EQ(block->steps, "server pack unpack 1234 fast client applied");
}
