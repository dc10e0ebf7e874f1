#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simPersistID.h"
#include "console/sim/simPersistSet.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace
{
class PersistIds : public ::testing::Test
{
protected:
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

constexpr const char* kWaitingUuid = "0badc0de-1111-2222-3333-444455556666";
} // namespace

TEST_F(PersistIds, SetHoldsLiveObjectAtOnceAndResolvesWaitingIdLater)
{
    eval("$a = new ScriptObject(PidLiveA); $a.assignPersistentId();"
         "$uuid = $a.persistentId;");
    ASSERT_EQ(var("$uuid").size(), 36u);
    eval("$set = new SimPersistSet(PidSel, $uuid, \"0badc0de-1111-2222-3333-444455556666\");");
    auto* set = dynamic_cast<SimPersistSet*>(Sim::lookupObject("PidSel"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size(), 1u);
    EXPECT_EQ(set->getUnresolvedCount(), 1u);

    eval("$b = new ScriptObject(PidLateB) { persistentId = \"0BADC0DE-1111-2222-3333-444455556666\"; };");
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
    eval("$a = new ScriptObject(PidWriteA); $b = new ScriptObject(PidWriteB);"
         "$set = new SimPersistSet(PidWriteSel); $set.add($b); $set.add($a);");
    auto* set = dynamic_cast<SimPersistSet*>(Sim::lookupObject("PidWriteSel"));
    ASSERT_NE(set, nullptr);
    MemStream stream(256);
    set->write(stream, 1, 0);
    const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
    const std::string header = "   new SimPersistSet(PidWriteSel,\"" + eval("return $b.persistentId;") +
                               "\",\"" + eval("return $a.persistentId;") + "\") {\r\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_EQ(text.substr(text.size() - 7), "   };\r\n");
    EXPECT_EQ(text.find("new ScriptObject"), std::string::npos);
    eval("$set.delete(); $a.delete(); $b.delete();");
}

TEST_F(PersistIds, TransientSetGivesNoIdsAndWritesThePlainForm)
{
    test::LogCapture log;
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
    eval("$a = new ScriptObject(PidOwnA); $a.assignPersistentId(); $first = $a.persistentId;"
         "$a.persistentId = \"0badc0de-aaaa-2222-3333-444455556666\";");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SimObject::_setPersistentID - cannot set a persistent ID on an object that already "
                     "has a persistent ID assigned."));
    EXPECT_EQ(eval("return $a.persistentId;"), var("$first"));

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
    eval("$set = new SimPersistSet(PidLifeSel, \"0badc0de-bbbb-2222-3333-444455556666\");"
         "$a = new ScriptObject(PidLifeA) { persistentId = \"0badc0de-bbbb-2222-3333-444455556666\"; };"
         "$a.delete();");
    EXPECT_EQ(SimPersistID::getCount(), before + 1);
    Quenor::UUID uuid;
    ASSERT_EQ(Quenor::UUID::fromString("0badc0de-bbbb-2222-3333-444455556666", uuid), 0);
    SimPersistID* record = SimPersistID::find(uuid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getObject(), nullptr);

    eval("$b = new ScriptObject(PidLifeB) { persistentId = \"0badc0de-bbbb-2222-3333-444455556666\"; };");
    EXPECT_EQ(SimPersistID::find(uuid), record);
    EXPECT_EQ(record->getObject(), Sim::lookupObject("PidLifeB"));
    eval("$set.delete(); $b.delete();");
    EXPECT_EQ(SimPersistID::getCount(), before);
}
