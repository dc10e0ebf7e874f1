// Spawn spheres: the onAdd callback, automatic and scripted spawns, their
// properties, transform and clean-up group, refused texts, client copies
// and following a mount.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdint>
#include <string>
#include <vector>

#include "console/library/engineDoc.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/shapes/spawnSphere.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Exercises spawn spheres from C++ and from script against a live simulation kernel. The fixture
// registers one marker datablock and a script onAdd callback that records ids in $ssAdds, and its
// helper hands out spheres that are not yet registered. Tests set the remaining fields first and
// then register, because registration is what raises the callback and triggers an automatic spawn.
// Spawned objects are found through the MissionCleanup group, the returned pointer or the returned
// id. The derived class exists to raise the client flag, so that an update can be unpacked as a
// client would do it.
class GhostSphere : public SpawnSphere
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

class SpawnSphereTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mData = new MissionMarkerData;
        ASSERT_TRUE(mData->addToSim(80));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        // The callback appends each id and a space, so one sphere with id 1234 leaves "1234 ". The
        // text shows both how many callbacks ran and for which spheres, and it must start empty
        // for every test.
        Con::setVariableText("$ssAdds", "");
        Con::evaluateText("function SpawnSphere::onAdd(%this, %id) { $ssAdds = $ssAdds @ %id @ \" \"; }");
    }

    // Returns an unregistered sphere that the caller registers or frees. The checks are EXPECT
    // because ASSERT returns without a value and cannot be used in a function that returns a
    // pointer.
    SpawnSphere* sphere(const char* cls, bool autoSpawn, const char* properties = "")
    {
        auto* made = new SpawnSphere;
        EXPECT_TRUE(made->setDataBlock(mData));
        made->spawnClass = cls;
        made->spawnProperties = properties;
        made->autoSpawn = autoSpawn;
        return made;
    }

    // Must be called before anything spawns, since a spawn is moved here only if the group already
    // exists. The caller deletes it.
    static SimGroup* cleanupGroup()
    {
        auto* group = new SimGroup;
        EXPECT_TRUE(group->addToSim("MissionCleanup"));
        return group;
    }

    // Members are destroyed in reverse order, so the scene managers go first and the script engine
    // outlives the kernel.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    MissionMarkerData* mData = nullptr;
};
} // namespace

TEST_F(SpawnSphereTest, RegistrationRaisesOnAddAndSpawnsOnlyWithAutoSpawn)
{
    SimGroup* cleanup = cleanupGroup();
    SpawnSphere* quiet = sphere("ScriptObject", false);
    ASSERT_TRUE(quiet->addToSim());
    EXPECT_EQ(Con::getVariableText("$ssAdds"), std::to_string(quiet->getId()) + " ");
    EXPECT_EQ(cleanup->size(), 0u);

    SpawnSphere* eager = sphere("ScriptObject", true);
    // The script runs after the spawn, when $SpawnObject already names the new object. Copying the
    // id out lets the test compare it with the object found in the group.
    eager->spawnScript = "$ssSpawned = $SpawnObject;";
    ASSERT_TRUE(eager->addToSim());
    ASSERT_EQ(cleanup->size(), 1u);
    auto* spawned = dynamic_cast<ScriptObject*>(cleanup->at(0));
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(Con::getVariableText("$ssSpawned"), std::to_string(spawned->getId()));
    EXPECT_NE(eager->getDirtyMask() & SpawnSphere::SpawnMask, 0u);
    quiet->deleteObject();
    eager->deleteObject();
    // The spawned object outlives the sphere.
    EXPECT_EQ(cleanup->size(), 1u);
    cleanup->deleteObject();
}

TEST_F(SpawnSphereTest, PropertiesApplyInOrderAndTheDatablockNoneIsLeftOut)
{
    // The sphere's own properties are applied before those passed to the call. ssB is set to 2 and
    // then to 3, so the later text wins, while ssA keeps 1 and ssC comes from the call alone.
    SpawnSphere* made = sphere("ScriptObject", false, "ssA = 1; ssB = 2;");
    // The odd capitals show that the word is matched without regard to case.
    made->spawnDatablock = "nOnE";
    ASSERT_TRUE(made->addToSim());
    const std::string id = std::to_string(made->getId());
    const std::string result =
        Con::evaluateText(("return " + id + ".spawnObject(\"ssB = 3; ssC = 4;\");").c_str()).getText();
    SimObject* spawned = Sim::lookupObject(result.c_str());
    ASSERT_NE(spawned, nullptr);
    EXPECT_STREQ(spawned->getDataField(StringTable::get().insert("ssA"), nullptr), "1");
    EXPECT_STREQ(spawned->getDataField(StringTable::get().insert("ssB"), nullptr), "3");
    EXPECT_STREQ(spawned->getDataField(StringTable::get().insert("ssC"), nullptr), "4");
    EXPECT_STREQ(spawned->getDataField(StringTable::get().insert("datablock"), nullptr), "");
    // Without a MissionCleanup group the object stays where it was made.
    EXPECT_EQ(spawned->getGroup(), Sim::getRootGroup());
    spawned->deleteObject();
    made->deleteObject();
}

TEST_F(SpawnSphereTest, RefusedTextsCreateNothingAndTakeNoEarlierSpawn)
{
    SimGroup* cleanup = cleanupGroup();
    SpawnSphere* made = sphere("", false);
    ASSERT_TRUE(made->addToSim());
    const std::string id = std::to_string(made->getId());
    test::LogCapture log;
    EXPECT_EQ(made->spawnObject(String()), nullptr);
    EXPECT_TRUE(log.contains("Unable to spawn an object without a spawnClass"));

    // An earlier spawn is in $SpawnObject; a rejected one returns none.
    made->spawnClass = "ScriptObject";
    ASSERT_NE(made->spawnObject(String()), nullptr);
    made->spawnClass = "ScriptObject";
    // Text that does not parse must yield "-1" in script, not the id left behind by the spawn just
    // above.
    made->spawnProperties = "this is ( not script";
    EXPECT_EQ(Con::evaluateText(("return " + id + ".spawnObject(\"\");").c_str()).getText(),
              std::string("-1"));
    made->spawnProperties = "";
    // Pasted unchecked into a new expression, this text would close it and run a statement of its
    // own. It is refused as a whole, so the group still holds just the one good spawn.
    made->spawnClass = "ScriptObject(x){}; quit(); new ScriptObject";
    EXPECT_EQ(made->spawnObject(String()), nullptr);
    EXPECT_EQ(cleanup->size(), 1u);
    made->deleteObject();
    cleanup->deleteObject();
}

TEST_F(SpawnSphereTest, SpawnTransformPlacesSceneObjectsAndLeavesOthers)
{
    Con::evaluateText("datablock MissionMarkerData(SsPlacedData) {};");
    SpawnSphere* made = sphere("SpawnSphere", false);
    made->spawnDatablock = "SsPlacedData";
    made->spawnTransform = true;
    MatrixF at(true);
    at.setPosition(Point3F(7, 8, 9));
    made->setTransform(at);
    ASSERT_TRUE(made->addToSim());
    auto* placed = dynamic_cast<SpawnSphere*>(made->spawnObject(String()));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getTransform().getPosition(), Point3F(7, 8, 9));

    // spawnTransform is still on, but a script object has no transform to set. The spawn must
    // succeed all the same.
    made->spawnClass = "ScriptObject";
    made->spawnDatablock = "";
    SimObject* plain = made->spawnObject(String());
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<ScriptObject*>(plain), nullptr);
    plain->deleteObject();
    placed->deleteObject();
    made->deleteObject();
}

TEST_F(SpawnSphereTest, ACopyReadsTheSettingsAndNeverSpawns)
{
    SimGroup* cleanup = cleanupGroup();
    // 300 characters exceed what a one-byte length can count, and the text must still arrive
    // whole. The condition below sits exactly on 255.
    SpawnSphere* source = sphere("ScriptObject", true, std::string(300, 'p').c_str());
    source->spawnCondition = std::string(255, 'c').c_str();
    source->spawnDirection = "90";
    std::vector<std::uint8_t> bytes(4096, 0);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)source->packUpdate(nullptr, SpawnSphere::SpawnMask, &out);

    auto* copy = new GhostSphere;
    copy->makeGhost();
    // The reader gets just the bytes that were written, not the whole zeroed buffer.
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    copy->unpackUpdate(nullptr, &in);
    EXPECT_TRUE(copy->autoSpawn);
    EXPECT_EQ(copy->spawnProperties, source->spawnProperties);
    EXPECT_EQ(copy->spawnCondition.length(), 255u);
    EXPECT_EQ(copy->spawnDirection, String("90"));
    EXPECT_EQ(copy->radius, 100.0f);
    // autoSpawn arrived as true, so registering the copy shows that the client flag alone holds
    // back both the spawn and the callback.
    ASSERT_TRUE(copy->setDataBlock(mData));
    ASSERT_TRUE(copy->addToSim());
    EXPECT_EQ(cleanup->size(), 0u);
    EXPECT_EQ(Con::getVariableText("$ssAdds"), std::string(""));

    // Every cut of the update reads without harm.
    for (std::uint32_t length = 0; length < out.getPosition(); length += 7)
    {
        // A new object for each length keeps values read from a longer or shorter cut out of the
        // next one.
        GhostSphere cut;
        cut.makeGhost();
        BitStream part(bytes.data(), static_cast<std::int32_t>(length));
        cut.unpackUpdate(nullptr, &part);
    }
    copy->deleteObject();
    // The source was never registered, so it is freed with delete and not with deleteObject.
    delete source;
    cleanup->deleteObject();
}

TEST_F(SpawnSphereTest, AMountedSphereFollowsItsMountEveryServerTick)
{
    auto* mount = new test::BoxSceneObject;
    ASSERT_TRUE(mount->addToSim());
    SpawnSphere* made = sphere("ScriptObject", false);
    ASSERT_TRUE(made->addToSim());
    MatrixF offset(true);
    offset.setPosition(Point3F(0, 0, 2));
    ASSERT_TRUE(mount->mountObject(made, -1, offset));
    for (const float x : {1.0f, 5.0f, -3.0f})
    {
        MatrixF at(true);
        at.setPosition(Point3F(x, 0, 0));
        // The mount moves first and the sphere catches up in its own tick. With x at 5 and the
        // offset of 2 upwards, it must stand at (5, 0, 2).
        mount->setTransform(at);
        made->processTick(nullptr);
        EXPECT_LT((made->getTransform().getPosition() - Point3F(x, 0, 2)).length(), 1e-4f) << x;
    }
    made->deleteObject();
    mount->deleteObject();
}

namespace
{
// The handler is a plain function pointer with no user data, so the id has to travel through a
// global.
std::uint32_t gHostAddedId = 0;
void hostSphereAdded(SpawnSphere*, std::uint32_t id)
{
    gHostAddedId = id;
}
} // namespace

// C linkage carries no parameter types, so the linker would not notice if this declaration and the
// definition disagreed.
extern "C" void set_cbSpawnSphere_onAdd(void (*)(SpawnSphere*, std::uint32_t));

TEST_F(SpawnSphereTest, AHostHandlerReplacesTheScriptCallback)
{
    gHostAddedId = 0;
    set_cbSpawnSphere_onAdd(&hostSphereAdded);
    SpawnSphere* made = sphere("ScriptObject", false);
    // The result is kept and checked later, because a failing ASSERT here would return with the
    // handler still installed for the tests that follow.
    const bool added = made->addToSim();
    set_cbSpawnSphere_onAdd(nullptr);
    ASSERT_TRUE(added);
    EXPECT_EQ(gHostAddedId, made->getId());
    EXPECT_EQ(Con::getVariableText("$ssAdds"), std::string(""));
    made->deleteObject();
}

TEST(SpawnSphereDoc, TheReferenceDocumentationHasTheSpawnObjectPrototype)
{
    bool found = false;
    // Either text of a fragment may be null, hence the tests before each strcmp. The prototype
    // must match to the character, spaces included.
    for (const ConsoleDocFragment* f = ConsoleDocFragment::getFirst(); f; f = f->mNext)
        found = found || (f->mClass && std::strcmp(f->mClass, "SpawnSphere") == 0 && f->mDefinition &&
                          std::strcmp(f->mDefinition, "bool spawnObject(string additionalProps);") == 0);
    EXPECT_TRUE(found);
}
