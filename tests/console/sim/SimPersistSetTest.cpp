/*
 * Checks persistent ids, the UUIDs that let an object be found again after it has been saved, and
 * SimPersistSet, which can hold such an id before its object exists. Most behaviour is driven
 * through script text, then inspected from C++ through Sim lookups, written streams and the
 * captured log. SimPersistID records sit between the two: a set or an object keeps a record alive,
 * and the kernel's dictionary finds it by UUID. The last test works on that dictionary directly,
 * across the shutdown of one kernel and the start of another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simPersistID.h"
#include "console/sim/simPersistSet.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace
{
// The declaration order matters: the script engine is built before the kernel and destroyed after
// it, so script objects never outlast the engine that runs them.
class PersistIds : public ::testing::Test
{
protected:
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

// Written in lower case, the form in which ids are read back. The test enters the same id in upper
// case to show that the case of the hex digits does not matter.
constexpr const char* kWaitingUuid = "0badc0de-1111-2222-3333-444455556666";
} // namespace

TEST_F(PersistIds, SetHoldsLiveObjectAtOnceAndResolvesWaitingIdLater)
{
    // The text of a UUID has 36 characters: 32 hex digits and 4 hyphens.
    eval("$a = new ScriptObject(PidLiveA); $a.assignPersistentId();"
         "$uuid = $a.persistentId;");
    ASSERT_EQ(var("$uuid").size(), 36u);
    eval("$set = new SimPersistSet(PidSel, $uuid, \"0badc0de-1111-2222-3333-444455556666\");");
    auto* set = dynamic_cast<SimPersistSet*>(Sim::lookupObject("PidSel"));
    ASSERT_NE(set, nullptr);
    // The id of the live object becomes a member during construction. The other has no object yet,
    // so it is counted as unresolved and not as a member.
    EXPECT_EQ(set->size(), 1u);
    EXPECT_EQ(set->getUnresolvedCount(), 1u);

    eval("$b = new ScriptObject(PidLateB) { persistentId = \"0BADC0DE-1111-2222-3333-444455556666\"; };");
    // Creating the object does not change the set by itself. The waiting id turns into a member
    // only when resolvePersistentIds runs, which moves the counts from 1 and 1 to 2 and 0.
    EXPECT_EQ(set->size(), 1u);
    eval("PidSel.resolvePersistentIds();");
    EXPECT_EQ(set->size(), 2u);
    EXPECT_EQ(set->getUnresolvedCount(), 0u);
    EXPECT_EQ(eval("return $b.persistentId;"), kWaitingUuid);
    eval("$set.delete(); $a.delete(); $b.delete();");
}

TEST_F(PersistIds, MalformedArgumentIsLoggedAndTheRestAreUsed)
{
    test::LogCapture log;
    // The log index counts the id arguments from 0 and leaves out the set's name: "1234" is 0, the
    // good id is 1 and "zz" is 2. A bad one is skipped, so one member remains.
    eval("$a = new ScriptObject(PidArgA); $a.assignPersistentId();"
         "$set = new SimPersistSet(PidArgSel, \"1234\", $a.persistentId, \"zz\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SimPersistSet::processArguments - could not read UUID at index 0: 1234"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SimPersistSet::processArguments - could not read UUID at index 2: zz"));
    EXPECT_EQ(eval("return $set.getCount();"), "1");
    eval("$set.delete(); $a.delete();");
}

TEST_F(PersistIds, WrittenSetListsMemberUuidsInOrder)
{
    // $b is added before $a, so the written order can be told from the creation order. Neither
    // object was given an id by hand; both have one once the set is written.
    eval("$a = new ScriptObject(PidWriteA); $b = new ScriptObject(PidWriteB);"
         "$set = new SimPersistSet(PidWriteSel); $set.add($b); $set.add($a);");
    auto* set = dynamic_cast<SimPersistSet*>(Sim::lookupObject("PidWriteSel"));
    ASSERT_NE(set, nullptr);
    MemStream stream(256);
    // The second argument is the indent level: 1 gives the three spaces expected before the header
    // and the closing line.
    set->write(stream, 1, 0);
    const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
    const std::string header = "   new SimPersistSet(PidWriteSel,\"" + eval("return $b.persistentId;") +
                               "\",\"" + eval("return $a.persistentId;") + "\") {\r\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    // The closing line is seven characters long: three spaces, the two of "};" and the line
    // ending.
    EXPECT_EQ(text.substr(text.size() - 7), "   };\r\n");
    // Members appear as ids in the constructor arguments, not as nested object definitions.
    EXPECT_EQ(text.find("new ScriptObject"), std::string::npos);
    eval("$set.delete(); $a.delete(); $b.delete();");
}

TEST_F(PersistIds, TransientSetGivesNoIdsAndWritesThePlainForm)
{
    test::LogCapture log;
    // canSave is turned off in the creation block, before $a is added, so the set is already
    // transient when it would otherwise cause an id to be made.
    eval("$a = new ScriptObject(PidTransA); $set = new SimPersistSet(PidTransSel) { canSave = false; };"
         "$set.add($a);");
    EXPECT_EQ(eval("return $a.persistentId;"), "");
    auto* set = dynamic_cast<SimPersistSet*>(Sim::lookupObject("PidTransSel"));
    ASSERT_NE(set, nullptr);
    MemStream stream(256);
    set->write(stream, 0, 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SimPersistSet::write - transient set being saved: " +
                                                         std::string(set->getIdString()) +
                                                         ":SimPersistSet (PidTransSel)"));
    eval("$set.delete(); $a.delete();");
}

TEST_F(PersistIds, FieldErrorsAndOwnership)
{
    test::LogCapture log;
    // The first id is kept in $first for two later uses: to show that the refused assignment left
    // it in place, and to offer it to a second object.
    eval("$a = new ScriptObject(PidOwnA); $a.assignPersistentId(); $first = $a.persistentId;"
         "$a.persistentId = \"0badc0de-aaaa-2222-3333-444455556666\";");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SimObject::_setPersistentID - cannot set a persistent ID on an object that already "
                     "has a persistent ID assigned."));
    EXPECT_EQ(eval("return $a.persistentId;"), var("$first"));

    // Earlier errors are dropped, so the next check can only match what the following script logs.
    log.clear();
    eval("$b = new ScriptObject(PidOwnB) { persistentId = $first; };");
    const std::string owner = "SimObject::_setPersistentID - UUID is already used by another object: '" +
                              var("$first") + "' -> " + eval("return $a.getId();") +
                              ":ScriptObject (PidOwnA)";
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, owner));
    EXPECT_EQ(eval("return $b.persistentId;"), "");

    log.clear();
    eval("$c = new ScriptObject(PidOwnC) { persistentId = \"not-a-uuid\"; };");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error parsing UUID in PID: 'not-a-uuid'"));
    EXPECT_EQ(eval("return $c.persistentId;"), "");
    eval("$a.delete(); $b.delete(); $c.delete();");
}

TEST_F(PersistIds, RecordOutlivesItsObjectWhileASetWaitsAndIsFreedAfter)
{
    const std::uint32_t before = SimPersistID::getCount();
    // The set and $a name the same UUID and share one record, so the count rises by one, not two.
    // Deleting $a empties the record, but the set still holds it.
    eval("$set = new SimPersistSet(PidLifeSel, \"0badc0de-bbbb-2222-3333-444455556666\");"
         "$a = new ScriptObject(PidLifeA) { persistentId = \"0badc0de-bbbb-2222-3333-444455556666\"; };"
         "$a.delete();");
    EXPECT_EQ(SimPersistID::getCount(), before + 1);
    Quenor::UUID uuid;
    // fromString returns 0 on success.
    ASSERT_EQ(Quenor::UUID::fromString("0badc0de-bbbb-2222-3333-444455556666", uuid), 0);
    SimPersistID* record = SimPersistID::find(uuid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getObject(), nullptr);

    eval("$b = new ScriptObject(PidLifeB) { persistentId = \"0badc0de-bbbb-2222-3333-444455556666\"; };");
    // The waiting record is reused, not replaced. A second record for this UUID would leave the
    // set waiting on one that never receives the object.
    EXPECT_EQ(SimPersistID::find(uuid), record);
    EXPECT_EQ(record->getObject(), Sim::lookupObject("PidLifeB"));
    eval("$set.delete(); $b.delete();");
    EXPECT_EQ(SimPersistID::getCount(), before);
}

TEST_F(PersistIds, TheClassIsRegisteredWithItsTexts)
{
    const AbstractClassRep* rep = AbstractClassRep::lookupClass("SimPersistSet");
    ASSERT_NE(rep, nullptr);
    EXPECT_STREQ(rep->getParentClass()->getClassName(), "SimSet");
    EXPECT_STREQ(rep->getCategory(), "Console");
    EXPECT_STREQ(rep->getDescription(), "A SimSet that can be safely persisted.");
    EXPECT_STREQ(
        SimPersistSet::staticGetType()->getDocString(),
        "A SimSet that can be safely persisted.\n\nNot intended for game development, for editors or "
        "internal use only.");
}

namespace
{
/// A UUID whose parts sum to sum: the first part holds it, the others are 0.
Quenor::UUID uuidSummingTo(std::uint32_t sum)
{
    Quenor::UUID uuid;
    uuid.a = sum;
    return uuid;
}
} // namespace

// The kernel makes the table at start-up with no buckets; the first record
// gives it 53, and a record that finds as many entries as buckets grows it
// to the next prime; a UUID entered again adds nothing. Shutting the kernel
// down frees the table, not the records: one still held then goes quietly.
TEST(PersistIdDictionary, TheKernelOwnsTheTableOfRecords)
{
    test::ScriptEngine engine;
    // Declared outside the block so that its record outlives the first kernel and its table.
    StrongRef<SimPersistID> survivor;
    {
        test::SimKernel kernel;
        SimPersistIdDictionary* table = Sim::getPersistIdDictionary();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->size(), 0u);
        EXPECT_EQ(table->getBucketCount(), 0u);

        std::vector<StrongRef<SimPersistID>> held;
        for (std::uint32_t i = 0; i < 53; ++i)
            held.emplace_back(SimPersistID::findOrCreate(uuidSummingTo(1000 + i)));
        EXPECT_EQ(table->size(), 53u);
        EXPECT_EQ(table->getBucketCount(), 53u);
        // Sums 53 apart share a bucket and are still told apart.
        EXPECT_EQ(SimPersistID::find(uuidSummingTo(1000)), held[0].getPointer());
        // 1053 leaves the same remainder as 1000 when divided by 53, namely 46. The lookup lands
        // in an occupied bucket and has to compare whole UUIDs to answer null.
        EXPECT_EQ(SimPersistID::find(uuidSummingTo(1053)), nullptr);
        EXPECT_EQ(SimPersistID::findOrCreate(uuidSummingTo(1001)), held[1].getPointer());
        EXPECT_EQ(table->size(), 53u);

        // The 54th record finds 53 entries in 53 buckets, so the table grows to 97. Entries must
        // be moved to their new buckets, which the loop below checks for all 54 sums, 1000 to
        // 1053.
        held.emplace_back(SimPersistID::findOrCreate(uuidSummingTo(1053)));
        EXPECT_EQ(table->size(), 54u);
        EXPECT_EQ(table->getBucketCount(), 97u);
        for (std::uint32_t i = 0; i <= 53; ++i)
            EXPECT_EQ(SimPersistID::find(uuidSummingTo(1000 + i)), held[i].getPointer()) << i;

        // The last count removes the entry.
        held.pop_back();
        EXPECT_EQ(SimPersistID::find(uuidSummingTo(1053)), nullptr);
        EXPECT_EQ(table->size(), 53u);
        // This adds a second count to the record for 1005. At the end of the block held is
        // destroyed before the kernel, so the other records leave while the table exists and this
        // one stays behind.
        survivor = held[5];
    }
    EXPECT_EQ(Sim::getPersistIdDictionary(), nullptr);
    // The count comes from the table, so it reads 0 without one, although survivor still holds a
    // record.
    EXPECT_EQ(SimPersistID::getCount(), 0u);
    {
        // A new kernel starts with a table of its own, without the old records.
        test::SimKernel kernel;
        EXPECT_EQ(SimPersistID::getCount(), 0u);
        EXPECT_EQ(SimPersistID::find(survivor->getUUID()), nullptr);
        StrongRef<SimPersistID> fresh = SimPersistID::findOrCreate(survivor->getUUID());
        EXPECT_NE(fresh.getPointer(), survivor.getPointer());
        // The old record going leaves the new one's entry alone.
        survivor = nullptr;
        EXPECT_EQ(SimPersistID::find(fresh->getUUID()), fresh.getPointer());
    }
}
