// The lists of live objects by class: order, the key a virtual base is
// listed under, lookups by type name and the statistics lines.
#include "krn_common/krnRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "console/simTestSupport.h"
#include "krn_common/gameBuilding.h"
#include "platform/platformAssert.h"
#include "krn_common/mapTeleporter.h"
#include "support/logCapture.h"
#include "support/testDoors.h"

namespace
{
/// Plain registering classes, each its own key.
struct RegLamp : virtual KrnRegistryObject
{
    // A virtual base is initialised by the most derived class alone, so the key named here counts
    // only when the object is a RegLamp itself.
    RegLamp() : KrnRegistryObject(typeid(RegLamp), this) {}
};

struct RegVolume : virtual KrnRegistryObject
{
    // The initialiser is skipped when this class is itself a base, but the body still runs. The
    // registerAs call therefore supplies the key for derived classes that name none, and must
    // leave a key already chosen alone.
    RegVolume() : KrnRegistryObject(typeid(RegVolume), this) { registerAs(typeid(RegVolume), this); }
};
/// Has a key of its own: listed as a chest, never as a volume.
struct RegChest : RegVolume
{
    // The virtual base is built before RegVolume, so the chest key is already set when the
    // volume's body calls registerAs.
    RegChest() : KrnRegistryObject(typeid(RegChest), this) {}
};
/// Names no key: listed as the volume it is.
struct RegPlainVolume : RegVolume
{
};

struct RegGate : virtual KrnRegistryObject
{
    RegGate() : KrnRegistryObject(typeid(RegGate), this) {}
    // Read back through a listed pointer, this shows that the pointer leads to a proper RegGate.
    int mNumber = 0;
};
/// A variant listed under the base's key.
struct RegGateQel : RegGate
{
    // The registry holds untyped pointers that are later read as the key's class. The cast makes
    // the stored address that of the RegGate part, which need not be the address of the whole
    // object.
    RegGateQel() : KrnRegistryObject(typeid(RegGate), static_cast<RegGate*>(this)) {}
};

/// Never registered; only asked for.
struct RegNeverMade
{
};

// Global because the responder is a plain function and cannot carry state of its own.
std::vector<std::string> gRegistryAsserts;

// Answering Ignore lets the code run on after the assert, so the test can check that nothing
// changed.
PlatformAssert::Answer recordRegistryAssert(PlatformAssert::Buttons, const char*, const char* message)
{
    gRegistryAsserts.emplace_back(message);
    return PlatformAssert::Answer::Ignore;
}

// Asking creates the key if it does not exist yet, so this must not be used to show that a class
// has none.
std::size_t count(const std::type_info& type)
{
    return KrnRegistry::getOrCreateVec(type).size();
}

/// The statistics lines of the log, without the header.
std::vector<std::string> statLines()
{
    test::LogCapture log;
    KrnRegistry::printStats();
    std::vector<std::string> lines;
    for (const test::LoggedLine& line : log.lines())
        lines.push_back(line.text);
    // The fatal ASSERT forms need a function returning void, so an empty log is reported here and
    // then guarded against by hand.
    EXPECT_FALSE(lines.empty());
    if (!lines.empty())
    {
        EXPECT_EQ(lines.front(), "Test: --- KrnRegistry::printStats ---");
        lines.erase(lines.begin());
    }
    return lines;
}

// Takes the name from the registry's own naming, so the expected line follows whatever spelling
// that gives.
std::string statLine(const std::type_info& type, unsigned listed)
{
    return "Test: Type name: " + std::string(KrnRegistry::typeName(type).c_str()) +
           ", registered count: " + std::to_string(listed);
}

// Compares whole lines, since a search for part of one would let a count of 1 match a count of 10.
bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& each : lines)
        if (each == line)
            return true;
    return false;
}
} // namespace

TEST(KrnRegistry, ObjectsAreListedInOrderWhileTheyLive)
{
    // The registry is shared by the whole process, so the checks are relative to what was listed
    // before.
    const std::size_t before = count(typeid(RegLamp));
    auto* first = new RegLamp;
    auto* second = new RegLamp;
    auto* third = new RegLamp;
    std::vector<RegLamp*> listed = KrnRegistry::getTypedVec<RegLamp>();
    ASSERT_EQ(listed.size(), before + 3);
    EXPECT_EQ(listed[before], first);
    EXPECT_EQ(listed[before + 2], third);

    // Leaving from the middle keeps the order of the rest.
    delete second;
    // The vector is a copy that does not follow later changes, so it has to be fetched again.
    listed = KrnRegistry::getTypedVec<RegLamp>();
    ASSERT_EQ(listed.size(), before + 2);
    EXPECT_EQ(listed[before], first);
    EXPECT_EQ(listed[before + 1], third);
    delete first;
    delete third;
    EXPECT_EQ(count(typeid(RegLamp)), before);
}

TEST(KrnRegistry, AnObjectIsListedOnceUnderTheKeyItsClassChooses)
{
    const std::size_t volumes = count(typeid(RegVolume));
    const std::size_t chests = count(typeid(RegChest));
    const std::size_t gates = count(typeid(RegGate));
    {
        // The inner block ends the objects' lives before the counts are compared with the starting
        // values.
        RegChest chest;
        RegPlainVolume plain;
        RegGateQel variant;
        variant.mNumber = 12;
        EXPECT_EQ(chest.getRegistryType(), &typeid(RegChest));
        EXPECT_EQ(count(typeid(RegChest)), chests + 1);
        // Three objects are alive and two of them are volumes by inheritance, yet only the plain
        // one raises this count.
        ASSERT_EQ(count(typeid(RegVolume)), volumes + 1) << "a chest is no plain volume";
        EXPECT_EQ(KrnRegistry::getTypedVec<RegVolume>().back(), static_cast<RegVolume*>(&plain));
        // The variant comes back as the base class it is listed under.
        ASSERT_EQ(count(typeid(RegGate)), gates + 1);
        EXPECT_EQ(KrnRegistry::getTypedVec<RegGate>().back()->mNumber, 12);
        // An empty key would print a count of 0, so this line would appear if the variant had been
        // given a key without being listed under it.
        EXPECT_FALSE(hasLine(statLines(), statLine(typeid(RegGateQel), 0))) << "no key of the variant";
    }
    EXPECT_EQ(count(typeid(RegVolume)), volumes);
    EXPECT_EQ(count(typeid(RegChest)), chests);
    EXPECT_EQ(count(typeid(RegGate)), gates);
}

TEST(KrnRegistry, AddingTwiceOrRemovingAStrangerIsReportedAndChangesNothing)
{
    PlatformAssert::create();
    // The responder replaces the usual handling of asserts and is taken out again before the
    // results are checked.
    PlatformAssert::setResponder(&recordRegistryAssert);
    gRegistryAsserts.clear();
    RegLamp lamp;
    int stranger = 0;
    // A copy taken after the lamp registered itself, so it already holds the lamp and can be
    // compared at the end.
    const std::vector<void*> listed = KrnRegistry::getOrCreateVec(typeid(RegLamp));
    {
        test::LogCapture log;
        // The constructor has already listed this lamp, so this is the second time.
        KrnRegistry::add(typeid(RegLamp), &lamp);
        KrnRegistry::remove(typeid(RegLamp), &stranger);
        EXPECT_TRUE(log.contains("Error: KrnRegistry::add - object is already in the registry!"));
        EXPECT_TRUE(log.contains("Error: KrnRegistry::remove - object is not in the registry!"));
    }
    PlatformAssert::setResponder(nullptr);
    PlatformAssert::destroy();
    // One assert for the double add and one for the unknown address, each besides its log line.
    EXPECT_EQ(gRegistryAsserts.size(), 2u);
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(RegLamp)), listed);
}

TEST(KrnRegistry, TypeNamesAreFoundBySubstring)
{
    // Makes sure that the class has a key with an object in it, whichever tests ran before.
    RegGate gate;
    const std::vector<void*> found = KrnRegistry::getVecByTypeName("RegGate");
    ASSERT_FALSE(found.empty());
    // RegGateQel contains the text too, but it is listed under the base's key and so cannot be
    // what was found.
    EXPECT_EQ(found, KrnRegistry::getOrCreateVec(typeid(RegGate)));
    EXPECT_TRUE(KrnRegistry::getVecByTypeName("regGate").empty()) << "case counts";

    // A text no class has finds nothing and makes no key.
    const std::size_t keys = statLines().size();
    EXPECT_TRUE(KrnRegistry::getVecByTypeName("NoClassIsCalledThis").empty());
    EXPECT_TRUE(KrnRegistry::getVecByTypeName(nullptr).empty());
    EXPECT_EQ(statLines().size(), keys);
}

TEST(KrnRegistry, StatisticsListEveryKeyEmptyOnesIncluded)
{
    EXPECT_EQ(KrnRegistry::typeName(typeid(RegLamp)), String("(anonymous namespace)::RegLamp"));
    // Asking for a class makes its key.
    EXPECT_TRUE(KrnRegistry::getTypedVec<RegNeverMade>().empty());
    const std::size_t lamps = count(typeid(RegLamp));
    {
        RegLamp lamp;
        EXPECT_TRUE(hasLine(statLines(), statLine(typeid(RegLamp), unsigned(lamps + 1))));
    }
    const std::vector<std::string> lines = statLines();
    // The key outlives its last object; the line stays and its count falls back to the earlier
    // value.
    EXPECT_TRUE(hasLine(lines, statLine(typeid(RegLamp), unsigned(lamps))));
    EXPECT_TRUE(hasLine(lines, statLine(typeid(RegNeverMade), 0)));
}

TEST(KrnRegistry, DoorsTeleportersAndBuildingsAreListedUnderTheirOwnClasses)
{
    // Engine and kernel come first because the objects below are added to the simulation. Being
    // declared first, they are also destroyed last.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const std::size_t doors = count(typeid(MapDoor));
    std::int32_t secondId = 0;
    {
        SimObjectPtr<MapDoor> first = test::addTestDoor("");
        SimObjectPtr<MapDoor> second = test::addTestDoor("");
        ASSERT_TRUE(first && second);
        // Kept outside the block because the id is looked up once more after the door is gone.
        secondId = second->getPersistentIntId();
        auto* teleporterData = new TriggerData();
        String error;
        // The && chain fixes the order: the data gets its id, enters the simulation and is then
        // preloaded, and a failed step stops the rest.
        ASSERT_TRUE(teleporterData->assignId() && teleporterData->addToSim() && teleporterData->preload(true, error));
        auto* teleporter = new MapTeleporter();
        ASSERT_TRUE(teleporter->setDataBlock(teleporterData) && teleporter->addToSim());
        const std::int32_t teleporterId = teleporter->getPersistentId();
        // The building is never added to the simulation, so its listing comes from construction
        // alone.
        auto building = std::make_unique<GameBuilding>();
        EXPECT_EQ(KrnRegistry::getTypedVec<MapDoor>().back(), second.getPointer());
        EXPECT_EQ(count(typeid(MapDoor)), doors + 2);
        EXPECT_EQ(KrnRegistry::getTypedVec<MapTeleporter>().back(), teleporter);
        EXPECT_EQ(KrnRegistry::getTypedVec<GameBuilding>().back(), building.get());
        // The map finds its doors and teleporters by persistent id through the lists.
        EXPECT_EQ(MapDoor::findByPersistentId(secondId), second.getPointer());
        EXPECT_EQ(MapTeleporter::findByPersistentId(teleporterId), teleporter);
        EXPECT_EQ(MapTeleporter::findByPersistentId(teleporterId + 1), nullptr);
        // The teleporter goes before the data block it uses.
        teleporter->deleteObject();
        teleporterData->deleteObject();
        first->deleteObject();
        second->deleteObject();
    }
    EXPECT_EQ(count(typeid(MapDoor)), doors);
    // The lookup works on the live list, so a deleted door's id finds nothing rather than a stale
    // pointer.
    EXPECT_EQ(MapDoor::findByPersistentId(secondId), nullptr);
}
