// Static models: shape creation and its failures, the ambient animation,
// skins, the ghost update, reloads, the physics body and the script methods.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simFieldDictionary.h"
#include "core/fileSystemFunctions.h"
#include "core/process.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/shapeWorld.h"
#include "qnr/shapes/tsStatic.h"
#include "scene/simPath.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/testPhysics.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A world with the sample shape in "s.dts" and the models made in it.
struct ModelWorld : test::ShapeWorld
{
    // root also names the mount, so a file in the folder has a path like tsRefused:/junk.dts.
    explicit ModelWorld(const char* root) : ShapeWorld(root) {}

    /// The sample shape changed by edit, written as file.
    template <class Edit>
    std::string shapeFile(const char* file, Edit&& edit)
    {
        // Each call starts from a fresh sample, so edits do not add up. Writing under a name
        // already in use replaces that file, which the reload test does with s.dts.
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        edit(*shape);
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
        folder.write(file, std::string(bytes.begin(), bytes.end()));
        return folder.path(file);
    }
    /// A registered model of the file (the sample shape by default); null
    /// when it was refused.
    TSStatic* model(const std::string& file = "", const char* collision = nullptr)
    {
        auto* object = new TSStatic();
        // An empty file name stands for the sample shape here. A model with no shape name at all
        // has to be built by hand, as the refusal test does.
        object->setDataField(StringTable::get().insert("shapeName"), nullptr,
                             (file.empty() ? folder.path("s.dts") : file).c_str());
        // Set before the object is added, so the shape's collision lists and any physics body are
        // first made for this type.
        if (collision)
            object->setCollisionType(collision);
        if (!object->addToSim())
        {
            // The object was not registered, so it is still owned here and is freed with a plain
            // delete. Only registered models go into made.
            delete object;
            return nullptr;
        }
        made.push_back(object);
        return object;
    }
};

// Goes through the field by its text, as a script assignment would, so the field's own handling of
// the value is part of what is tested.
void setModelField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}

/// A client copy filled from one update written with mask.
struct UpdateCopy
{
    // Filled by unpacking alone and never added to the simulation, so it shows what the packet
    // carried and, for the rest, its constructor's defaults.
    TSStatic copy;
    UpdateCopy(TSStatic& server, std::uint32_t mask)
    {
        // Starts zeroed, and the reader is given the full 2048 bytes, so reading past what was
        // written yields zeros and not leftover memory.
        std::uint8_t bytes[2048] = {};
        BitStream out(bytes, sizeof(bytes));
        (void)server.packUpdate(nullptr, mask, &out);
        // The copy has to count as a client object before it unpacks, since it plays the receiving
        // side.
        copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
        BitStream in(bytes, sizeof(bytes));
        // The error text is shared by all connections. Clearing it first means that a text found
        // later came from this unpack.
        NetConnection::setLastErrorText("%s", "");
        copy.unpackUpdate(nullptr, &in);
    }
};
} // namespace

TEST(TSStatic, TheObjectBoxIsTheShapesBoundsAndEveryModelIsAStaticGhost)
{
    ModelWorld world("tsBox");
    TSStatic* model = world.model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getObjBox().minExtents, Point3F(-1, -1, -1));
    EXPECT_EQ(model->getObjBox().maxExtents, Point3F(1, 1, 3));
    // Both bits must be set; masking out the others lets the model carry further types without
    // failing here.
    EXPECT_EQ(model->getTypeMask() & (StaticObjectType | StaticShapeObjectType),
              StaticObjectType | StaticShapeObjectType);
    EXPECT_NE(model->getNetFlags() & NetObject::ScopeAlways, 0u);
    EXPECT_NE(model->getNetFlags() & NetObject::Ghostable, 0u);
    // Without the client flag a model goes to the server's scene.
    EXPECT_EQ(model->getSceneManager(), gServerSceneGraph);
    EXPECT_STREQ(model->getModelFile(), world.folder.path("s.dts").c_str());
    // The sample shape's "Collision-1" detail serves both lists.
    EXPECT_EQ(model->getCollisionDetails(), std::vector<std::int32_t>{4});
    EXPECT_EQ(model->getLOSDetails(), std::vector<std::int32_t>{4});
}

TEST(TSStatic, AnAmbientSequencePlaysOnlyWhenTheShapeHasOneAndItIsAskedFor)
{
    ModelWorld world("tsAmbient");
    // Giving name 11 the text "ambient" is enough for the model to find an ambient sequence in the
    // sample shape.
    const std::string ambient = world.shapeFile("ambient.dts", [](TSShape& s) { s.names[11] = "ambient"; });
    struct Case
    {
        bool hasAmbient;
        bool play;
        bool ticking;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hasAmbient) + " " + std::to_string(c.play));
        // Built by hand because playAmbient has to be set before the object is added, and the
        // world's helper adds it at once.
        auto* model = new TSStatic();
        setModelField(model, "shapeName",
                      c.hasAmbient ? ambient.c_str() : world.folder.path("s.dts").c_str());
        setModelField(model, "playAmbient", c.play ? "1" : "0");
        ASSERT_TRUE(model->addToSim());
        world.made.push_back(model);
        // The thread depends on the shape alone. playAmbient decides only whether the model ticks,
        // so the row {true, false, false} has a thread but no ticking.
        EXPECT_EQ(model->getAmbientThread() != nullptr, c.hasAmbient);
        EXPECT_EQ(model->isTicking(), c.ticking);
        if (!c.hasAmbient)
            continue;
        // One tick of 32 ms on the 1.5 s sequence.
        model->processTick(nullptr);
        // The position is a fraction of the sequence: 0.032 / 1.5 is about 0.0213. The tick is
        // called directly and moves the thread even in the row where playAmbient is off.
        EXPECT_NEAR(model->getAmbientThread()->getPos(), 0.032f / 1.5f, 1e-5f);
        model->advanceTime(0.064f);
        // Time adds up: 0.032 + 0.064 = 0.096 s, a position of 0.064.
        EXPECT_NEAR(model->getAmbientThread()->getPos(), 0.096f / 1.5f, 1e-5f);
    }
    // Turning it on later starts the ticks.
    TSStatic* late = world.model(ambient);
    ASSERT_NE(late, nullptr);
    setModelField(late, "playAmbient", "0");
    // The change is applied through this call, as after an edit in the inspector; the ticking
    // state is checked only afterwards.
    late->inspectPostApply();
    EXPECT_FALSE(late->isTicking());
    setModelField(late, "playAmbient", "1");
    late->inspectPostApply();
    EXPECT_TRUE(late->isTicking());
}

TEST(TSStatic, TheUpdateRoundTripsWithTheCollisionTypeOnlyUnderItsBit)
{
    ModelWorld world("tsUpdate");
    TSStatic* model = world.model();
    ASSERT_NE(model, nullptr);
    // A turn as well as a move, so that a lost or swapped rotation element would show in the
    // comparison of all sixteen.
    MatrixF placed(Point3F(0.0f, 0.0f, 0.7f));
    placed.setPosition(Point3F(4, 5, 6));
    model->setTransform(placed);
    model->setScale(Point3F(2, 2, 3));
    model->setCollisionType("Bounds");
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"decalType", "Visible Mesh"},
                                                          {"allowPlayerStep", "1"},
                                                          {"meshCulling", "1"},
                                                          {"originSort", "1"},
                                                          {"renderNormals", "0.25"},
                                                          {"forceDetail", "2"},
                                                          {"playAmbient", "0"},
                                                          {"alphaFadeEnable", "1"},
                                                          {"alphaFadeStart", "20"},
                                                          {"alphaFadeEnd", "40"},
                                                          {"alphaFadeInverse", "1"}})
        setModelField(model, name, value);

    // With mask 0 the transform, scale, shape name and plain fields must still arrive. Only the
    // collision type waits for its bit.
    for (std::uint32_t mask : {0u, std::uint32_t(TSStatic::UpdateCollisionMask)})
    {
        SCOPED_TRACE(mask);
        UpdateCopy update(*model, mask);
        TSStatic& copy = update.copy;
        EXPECT_STREQ(NetConnection::getLastErrorText(), "");
        for (std::int32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(copy.getTransform().m[i], placed.m[i]);
        EXPECT_EQ(copy.getScale(), Point3F(2, 2, 3));
        EXPECT_EQ(copy.getShapeName(), model->getShapeName());
        // Without the bit the copy keeps its default, TSMeshCollision, although the server's model
        // has Bounds.
        EXPECT_EQ(copy.getCollisionType(), mask ? TSMeshBounds : TSMeshCollision);
        // Compared as field text on both sides, so flags, numbers and enum names go through one
        // check.
        for (const char* name :
             {"decalType", "allowPlayerStep", "meshCulling", "originSort", "renderNormals", "forceDetail",
              "playAmbient", "alphaFadeEnable", "alphaFadeStart", "alphaFadeEnd", "alphaFadeInverse"})
            EXPECT_STREQ(copy.getDataField(StringTable::get().insert(name), nullptr),
                         model->getDataField(StringTable::get().insert(name), nullptr))
                << name;
    }
    // The fade distances travel only with the fade.
    setModelField(model, "alphaFadeEnable", "0");
    UpdateCopy off(*model, 0);
    // The server still holds 20. The copy shows 100, its own default, because the distance was not
    // sent.
    EXPECT_STREQ(off.copy.getDataField(StringTable::get().insert("alphaFadeStart"), nullptr), "100");
}

TEST(TSStatic, SkinsAndNewNamesReachClientsOnlyAsTheirBitsSay)
{
    ModelWorld world("tsSkin");
    const std::string skinned = world.shapeFile("skinned.dts",
                                                [](TSShape& s)
                                                {
                                                    // Two targets with different prefixes, "base" and
                                                    // "face", so that each part of the skin text below
                                                    // has one to act on.
                                                    s.materialList = std::make_unique<TSMaterialList>();
                                                    s.materialList->push_back("base_wall", 0);
                                                    s.materialList->push_back("face_glass", 0);
                                                });
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    TSStatic* model = world.model(skinned);
    ASSERT_NE(model, nullptr);
    pair.server->activateGhosting();
    // The ghost is a separate object on the client side, so every server change below reaches it
    // only through updates.
    auto* ghost = pair.ghostOf<TSStatic>(model);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getSceneManager(), gClientSceneGraph);
    EXPECT_STREQ(ghost->getTargetName(0), "base_wall");

    // On a client the field does nothing; on the server it reaches clients.
    setModelField(ghost, "skin", "base=red");
    EXPECT_STREQ(ghost->getSkinName(), "");
    setModelField(model, "skin", "base=blue;face=happy_face");
    // Checked before the connections step, while the bit is still waiting to be sent.
    EXPECT_NE(model->getDirtyMask() & TSStatic::SkinMask, 0u);
    EXPECT_STREQ(model->getDataField(StringTable::get().insert("skin"), nullptr),
                 "base=blue;face=happy_face");
    // Lets the update be sent and unpacked; the ghost is not expected to show the skin before
    // this.
    pair.step(4);
    EXPECT_STREQ(ghost->getSkinName(), "base=blue;face=happy_face");
    // The skin text holds pairs split at the semicolon. The applied name is that of the last pair,
    // not the whole text.
    EXPECT_EQ(ghost->getAppliedSkinName(), String("happy_face"));
    // Written by this connection, the skin travels only under its bit.
    for (std::uint32_t mask : {0u, std::uint32_t(TSStatic::SkinMask)})
    {
        // Packed by hand and not through UpdateCopy, because here the server's connection must be
        // the writer and the client's the reader.
        std::uint8_t bytes[2048] = {};
        BitStream out(bytes, sizeof(bytes));
        (void)model->packUpdate(pair.server.getPointer(), mask, &out);
        TSStatic copy;
        copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
        BitStream in(bytes, sizeof(bytes));
        copy.unpackUpdate(pair.client.getPointer(), &in);
        EXPECT_STREQ(copy.getSkinName(), mask ? "base=blue;face=happy_face" : "") << mask;
    }
    // The server's targets answer from its local client copy.
    EXPECT_EQ(model->getTargetCount(), 2);
    EXPECT_STREQ(model->getTargetName(1), ghost->getTargetName(1));

    // A new name is carried but not loaded.
    const Box3F before = ghost->getObjBox();
    // No such file is written. The ghost must take over the name and keep the shape it already
    // has.
    setModelField(model, "shapeName", world.folder.path("other.dts").c_str());
    // Makes the model due for an update. The name itself needs no bit of its own, as the round
    // trip with mask 0 shows.
    model->markDirtyBits(TSStatic::TransformMask);
    pair.step(4);
    EXPECT_STREQ(ghost->getModelFile(), world.folder.path("other.dts").c_str());
    EXPECT_EQ(ghost->getObjBox().maxExtents, before.maxExtents);
    EXPECT_NE(ghost->getShapeInstance(), nullptr);
    model->deleteObject();
    // The model was the last one added to made, so this takes out the entry of the object just
    // deleted.
    world.made.pop_back();
    // Gives the removal time to reach the client before the pair and the world are torn down.
    pair.step(2);
}

TEST(TSStatic, UsePolysoupBecomesTheVisibleMeshAndLeavesNoField)
{
    ModelWorld world("tsPolysoup");
    struct Case
    {
        const char* value;
        TSMeshType expected;
    } cases[] = {{"1", TSMeshVisible}, {"0", TSMeshCollision}, {"true", TSMeshVisible}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        auto* model = new TSStatic();
        setModelField(model, "shapeName", world.folder.path("s.dts").c_str());
        setModelField(model, "usePolysoup", c.value);
        // The class has no field of this name, so the value is first kept as a dynamic field.
        // Adding the object turns it into a collision type and removes it.
        ASSERT_NE(model->getFieldDictionary()->findDynamicField(String("usePolysoup")), nullptr);
        ASSERT_TRUE(model->addToSim());
        world.made.push_back(model);
        EXPECT_EQ(model->getCollisionType(), c.expected);
        EXPECT_EQ(model->getFieldDictionary()->findDynamicField(String("usePolysoup")), nullptr);
    }
}

TEST(TSStatic, RewritingTheShapeFileReloadsItAndAFailedReloadLeavesNoShape)
{
    ModelWorld world("tsReload");
    TSStatic* model = world.model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getObjBox().maxExtents, Point3F(1, 1, 3));

    // Has to run before the file is rewritten, so that the change happens while the notifier is
    // watching.
    Quenor::FS::startFileChangeNotifications();
    world.shapeFile("s.dts", [](TSShape& s) { s.bounds = Box3F(-2, -2, -2, 2, 2, 6); });
    // The notifier compares modification times.
    const std::filesystem::path native = world.folder.native("s.dts");
    // A rewrite soon after the first write might leave a time too close to tell apart, so the time
    // is pushed 10 s ahead.
    std::filesystem::last_write_time(native,
                                     std::filesystem::last_write_time(native) + std::chrono::seconds(10));
    // Waits at most 50 rounds of 10 ms, about half a second, and leaves as soon as the new height
    // of 6 appears. If it never does, the check after the loop fails.
    for (std::int32_t i = 0; i < 50 && model->getObjBox().maxExtents.z != 6.0f; ++i)
    {
        Process::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // From here the change is reported by hand, so the failed reload happens at a known point and
    // without waiting.
    Quenor::FS::stopFileChangeNotifications();
    EXPECT_EQ(model->getObjBox().maxExtents, Point3F(2, 2, 6));
    ASSERT_NE(model->getShapeInstance(), nullptr);

    // Bytes that are no shape: the object stays, without a shape.
    test::LogCapture log;
    world.folder.write("s.dts", "not a shape");
    ResourceManager::get().notifiedFileChanged(Quenor::Path(world.folder.path("s.dts").c_str()), false);
    // The old shape is dropped even though no new one could be loaded. The calls that follow check
    // that each query copes with having none.
    EXPECT_EQ(model->getShapeInstance(), nullptr);
    EXPECT_TRUE(model->isProperlyAdded());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSStatic::_createShape() - Unable to load shape: " +
                                                         world.folder.path("s.dts")));
    EXPECT_STREQ(model->getTargetName(0), "");
    // A missing shape is told apart from a shape without targets: -1, not 0.
    EXPECT_EQ(model->getTargetCount(), -1);
    Material material;
    // Having no shape is reported like an unknown target name, and the material is left unused.
    model->changeMaterial("stone", nullptr, &material);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShape::changeMaterial failed: Invalid mapTo name 'stone'"));
    RayHitInfo hit;
    EXPECT_FALSE(model->intersectRay(Point3F(0, -5, 0), Point3F(0, 5, 0), &hit));
    EXPECT_FALSE(model->intersectRayRendered(Point3F(0, -5, 0), Point3F(0, 5, 0), &hit));
    // The null state can be passed because the model has no shape and must return before reading
    // it.
    model->prepareRender(nullptr);
}

TEST(TSStatic, ModelsWithoutAUsableShapeAreRefused)
{
    ModelWorld world("tsRefused");
    world.folder.write("junk.dts", "junk");
    struct Case
    {
        const char* file;
        // Each row gives the message for its own cause; the general message from onAdd must be
        // logged as well.
        std::string error;
    } cases[] = {
        {"", "TSStatic::_createShape() - No shape name!"},
        {"nothing.dts", "TSStatic::_createShape() - Unable to load shape: tsRefused:/nothing.dts"},
        {"junk.dts", "TSStatic::_createShape() - Unable to load shape: tsRefused:/junk.dts"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        test::LogCapture log;
        auto* model = new TSStatic();
        // In the first row the field is left untouched, so the model really has no name, not a
        // path to the bare folder.
        if (*c.file)
            setModelField(model, "shapeName", world.folder.path(c.file).c_str());
        EXPECT_FALSE(model->addToSim());
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSStatic::onAdd() - Shape creation failed!"));
        // A refused object is not registered, so it is freed directly and not through
        // deleteObject.
        delete model;
    }
}

TEST(TSStatic, PeersCannotNameShapesOutsideTheMountsNorSendBadValues)
{
    struct Case
    {
        const char* name;
        bool safe;
    } names[] = {{"art/rock.dts", true},        {"game:/art/rock.dts", true}, {"", true},
                 {"../secret.dts", false},      {"art/../../x.dts", false},   {"game:/../x.dts", false},
                 {"/etc/passwd", false},        {"\\x.dts", false},           {"c:/etc/passwd", false},
                 {"art\\..\\..\\x.dts", false}, {"a/b:/x.dts", false}};
    // The empty name is accepted, as is a mount name like game. Refused are steps upward with
    // either kind of slash, a leading slash, a one-letter drive such as c:, and a colon after the
    // first folder.
    for (const Case& c : names)
        EXPECT_EQ(TSStatic::isSafeShapeName(c.name), c.safe) << c.name;

    ModelWorld world("tsPeer");
    TSStatic* model = world.model();
    ASSERT_NE(model, nullptr);
    // The server's own field takes the name without complaint; the check is made by the side that
    // unpacks it.
    setModelField(model, "shapeName", "../../outside.dts");
    {
        UpdateCopy update(*model, 0);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet (static model shape name).");
        // The refused name is not kept, so the copy has no name to load from.
        EXPECT_TRUE(update.copy.getShapeName().isNull() || !*update.copy.getShapeName().c_str());
    }
    // A collision type past the table.
    setModelField(model, "shapeName", "tsPeer:/s.dts");
    // Written by hand because a real model would not hold such a type. The order has to match what
    // the model unpacks: base update, 19 floats, shape name, then a flag and the type.
    std::uint8_t bytes[2048] = {};
    BitStream out(bytes, sizeof(bytes));
    (void)model->SceneObject::packUpdate(nullptr, 0, &out);
    for (std::int32_t i = 0; i < 19; ++i)
        out.write(1.0f);
    out.writeString("tsPeer:/s.dts");
    // Announces that a collision type follows, as the collision bit would in a real update.
    out.writeFlag(true);
    out.write(std::int32_t(9));
    TSStatic copy;
    copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
    BitStream in(bytes, sizeof(bytes));
    NetConnection::setLastErrorText("%s", "");
    copy.unpackUpdate(nullptr, &in);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet (static model collision type).");
    // The bad value is dropped and the default stays.
    EXPECT_EQ(copy.getCollisionType(), TSMeshCollision);
    // Clears the shared text, so that later tests do not find this error.
    NetConnection::setLastErrorText("%s", "");
}

TEST(TSStatic, ChangeMaterialReplacesATargetOfTheShapeOrSaysWhyNot)
{
    ModelWorld world("tsMaterial");
    TSStatic* model = world.model();
    ASSERT_NE(model, nullptr);
    auto* fresh = new Material();
    // The name lets the script below refer to the material directly.
    fresh->assignName("TsFreshMaterial");
    ASSERT_TRUE(fresh->addToSim());
    world.made.push_back(fresh);
    auto* old = new Material();
    ASSERT_TRUE(old->addToSim());
    world.made.push_back(old);
    // Maps the old material to the sample shape's first target, the one the successful call
    // replaces.
    old->mMapTo = String("stone");

    test::LogCapture log;
    Con::setVariableText("$tsModel", std::to_string(model->getId()).c_str());
    // The first call names a valid target but no new material; the second has a material but a
    // target the shape lacks. Each must stop with its own error.
    Con::evaluateText("$tsModel.changeMaterial(\"stone\", 0, 0);"
                      "$tsModel.changeMaterial(\"marble\", 0, TsFreshMaterial);");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShape::changeMaterial failed: New material does not exist!"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShape::changeMaterial failed: Invalid mapTo name 'marble'"));
    // Neither failed call may have changed a mapping.
    EXPECT_EQ(fresh->mMapTo, String());
    EXPECT_EQ(old->mMapTo, String("stone"));

    // The mapping moves over: the old material is set to "unmapped_mat" so that it no longer
    // claims "stone", and the new one takes the name.
    model->changeMaterial("stone", old, fresh);
    EXPECT_EQ(old->mMapTo, String("unmapped_mat"));
    EXPECT_EQ(fresh->mMapTo, String("stone"));
    TSMaterialList* list = model->getShapeInstance()->getShape()->materialList.get();
    ASSERT_NE(list->getMaterialInst(0), nullptr);
    // Target 0 is "stone". Its instance must already come from the new material, so the change
    // shows on the loaded shape and not just in the mapping.
    EXPECT_EQ(list->getMaterialInst(0)->getMaterial(), static_cast<BaseMaterialDefinition*>(fresh));
}

TEST(TSStatic, ScriptMethodsAnswerTheModelFileTargetsAndCollisionType)
{
    ModelWorld world("tsScript");
    Con::setVariableText("$tsShape", world.folder.path("s.dts").c_str());
    Con::setVariableText("$tsInjected", "");
    // Joins all answers with bars. getTargetName without an argument means target 0, while 7 and
    // -1 give empty text, hence the three bars in a row before None. Text that names no collision
    // type sets None, even when it contains a quote and script code.
    Con::evaluateText(
        "%m = new TSStatic() { shapeName = $tsShape; };"
        "%m.setCollisionType(\"Bounds\");"
        "$tsOut = %m.collisionType @ \"|\" @ %m.getModelFile() @ \"|\" @ %m.getTargetCount() @ "
        "\"|\" @ %m.getTargetName(0) @ \"|\" @ %m.getTargetName() @ \"|\" @ %m.getTargetName(7) @ "
        "\"|\" @ %m.getTargetName(-1);"
        "%m.setCollisionType(\"\\\");quit();//\");"
        "$tsOut = $tsOut @ \"|\" @ %m.collisionType;"
        "%m.delete();");
    EXPECT_EQ(std::string(Con::getVariableText("$tsOut")),
              "Bounds|" + world.folder.path("s.dts") + "|2|stone|stone|||None");
}

TEST(TSStatic, APhysicsBodyFollowsTheCollisionTypeAndScale)
{
    ModelWorld world("tsPhysics");
    // Must be active before the models are made, since they get their bodies as they are added.
    test::ActiveTestPhysics physics("tsStaticPhysics");
    struct Case
    {
        const char* type;
        bool body;
    } cases[] = {{"None", false}, {"Bounds", true}, {"Collision Mesh", true}, {"Visible Mesh", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        TSStatic* model = world.model("", c.type);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getPhysicsBody() != nullptr, c.body);
    }
    TSStatic* box = world.model("", "Bounds");
    box->setScale(Point3F(2, 2, 2));
    // Fetched after the scale change, because that may replace the body. The cast gives null for a
    // missing body, which the next check catches.
    auto* body = dynamic_cast<test::TestPhysicsBody*>(box->getPhysicsBody());
    ASSERT_NE(body, nullptr);
    // The object box is 2 x 2 x 4.
    EXPECT_EQ(body->halfExtents, Point3F(2, 2, 4));
    // Zero mass marks a body that does not move by itself.
    EXPECT_EQ(body->mass, 0.0f);
    EXPECT_EQ(body->owner, box);
    EXPECT_EQ(body->world, test::TestPhysics::active()->testWorld(String("server")));
    MatrixF moved(true);
    moved.setPosition(Point3F(7, 0, 0));
    box->setTransform(moved);
    // Read through the pointer taken before the move, so a new transform must reach the existing
    // body.
    EXPECT_EQ(body->transform.getPosition(), Point3F(7, 0, 0));
    // While the editor is open a scale change rebuilds later.
    gEditingMission = true;
    box->setScale(Point3F(1, 1, 1));
    // The body stays in place for now, and the queued event checked next stands for the pending
    // rebuild.
    EXPECT_EQ(box->getPhysicsBody(), body);
    EXPECT_NE(body->getQueuedEvent(), 0u);
    // The flag is global, so it is reset here; with it off, the next scale change rebuilds at
    // once.
    gEditingMission = false;
    box->setScale(Point3F(3, 3, 3));
    EXPECT_NE(box->getPhysicsBody(), nullptr);
    // Fetched anew, as the earlier pointer may no longer be valid. The plain half extents (1, 1,
    // 2) times 3 give (3, 3, 6).
    EXPECT_EQ(dynamic_cast<test::TestPhysicsBody*>(box->getPhysicsBody())->halfExtents, Point3F(3, 3, 6));
}

TEST(TSStatic, TheClassAndItsScriptMethodsAreExported)
{
    // The functions are only looked up by name and never called, so the common void signature does
    // not have to match their real ones.
    for (const char* name :
         {"fnTSStatic_create", "fnTSStatic_staticGetType", "fnTSStatic_getTargetName",
          "fnTSStatic_getTargetCount", "fnTSStatic_changeMaterial", "fnTSStatic_getModelFile",
          "fnTSStatic_setCollisionType", "fnStaticShape_create", "fnStaticShape_staticGetType",
          "fnStaticShapeData_create", "fnStaticShapeData_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
}
