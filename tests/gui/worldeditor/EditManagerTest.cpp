// The edit manager: the editing switch and its walk over every object below
// the root group, the ten bookmarks of the local player's control object,
// and the methods a named manager takes from its name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gui/worldeditor/editManager.h"
#include "math/mMatrix.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/simPath.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// Counts what the editor switch tells it.
class EditorWatchObject : public SimObject
{
public:
    // Each class needs its own rep and the override that returns it; without them an object would
    // report its parent's class.
    static ConcreteClassRep<EditorWatchObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    void onEditorEnable() override { ++enabled; }
    void onEditorDisable() override { ++disabled; }
    // Counters rather than flags, so an object visited twice by one walk shows as 2.
    std::int32_t enabled = 0;
    std::int32_t disabled = 0;
};

// A control object that is no ShapeBase.
class PlainControlObject : public GameBase
{
public:
    static ConcreteClassRep<PlainControlObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
} // namespace

// Defined outside the unnamed namespace but still naming the class inside it. The last argument
// ties the class to its parent's rep.
ConcreteClassRep<EditorWatchObject> EditorWatchObject::sClassRep("EditorWatchObject", "TypeEditorWatchObject",
                                                                 &SimObject::sClassRep);
ConcreteClassRep<PlainControlObject> PlainControlObject::sClassRep("PlainControlObject", "TypePlainControlObject",
                                                                   &GameBase::sClassRep);

namespace
{
class EditManagerTest : public ::testing::Test
{
protected:
    // The script engine comes first, then the simulation, and only then the manager, which needs
    // both to be registered under a name that script can call. The destructor shuts down in the
    // opposite order.
    EditManagerTest()
    {
        Con::initScriptEngine();
        Sim::init();
        mManager = new EditManager();
        EXPECT_TRUE(mManager->addToSim("EmManager"));
    }
    ~EditManagerTest() override
    {
        // A global that a test may leave switched on, for instance when it ends early on a failed
        // assertion.
        gEditingMission = false;
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static std::string run(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    // The object is registered before it joins the group, and a failed registration is reported
    // without ending the test.
    EditorWatchObject* watch(SimGroup* group)
    {
        auto* object = new EditorWatchObject();
        EXPECT_TRUE(object->addToSim());
        group->addObject(object);
        return object;
    }

    EditManager* mManager = nullptr;
};

TEST_F(EditManagerTest, TheSwitchReportsItsStateAndReachesEveryObjectBelowTheRoot)
{
    // One watcher on each of three levels, root, nested and deeper, so a walk that stopped at the
    // direct children would miss two of them.
    SimGroup* root = Sim::getRootGroup();
    auto* nested = new SimGroup();
    ASSERT_TRUE(nested->addToSim());
    root->addObject(nested);
    auto* deeper = new SimGroup();
    ASSERT_TRUE(deeper->addToSim());
    nested->addObject(deeper);
    EditorWatchObject* top = watch(root);
    EditorWatchObject* middle = watch(nested);
    EditorWatchObject* bottom = watch(deeper);

    EXPECT_EQ(run("return EmManager.isEditorEnabled();"), "0");
    run("EmManager.editorEnabled();");
    EXPECT_EQ(run("return EmManager.isEditorEnabled();"), "1");
    EXPECT_TRUE(gEditingMission);
    for (EditorWatchObject* object : {top, middle, bottom})
        EXPECT_EQ(object->enabled, 1);

    // Added after the switch, so it is never told of the enabling. It still hears of the disabling
    // below, because that walk takes the objects present at the time and does not ask who was
    // enabled.
    EditorWatchObject* late = watch(deeper);
    EXPECT_EQ(late->enabled, 0);

    run("EmManager.editorDisabled();");
    EXPECT_EQ(run("return EmManager.isEditorEnabled();"), "0");
    EXPECT_FALSE(gEditingMission);
    for (EditorWatchObject* object : {top, middle, bottom, late})
        EXPECT_EQ(object->disabled, 1);
}

TEST_F(EditManagerTest, ANamedManagerAnswersMethodsOfItsName)
{
    run("function EmManager::greet(%this) { return \"hello \" @ %this.getName(); }");
    EXPECT_EQ(run("return EmManager.greet();"), "hello EmManager");
    // The function defined in script under the manager's name does not hide the methods of its
    // class.
    EXPECT_EQ(run("return EmManager.isEditorEnabled();"), "0");
}

TEST_F(EditManagerTest, BookmarksWithoutAControlObjectChangeNothing)
{
    // This fixture makes no connection, so there is no control object to read a transform from or
    // to move.
    run("EmManager.setBookmark(2); EmManager.gotoBookmark(2); EmManager.setBookmark(\"abc\");");
    for (std::int32_t slot = 0; slot < EditManager::kBookmarkCount; ++slot)
        EXPECT_TRUE(mManager->getBookmark(slot)->isIdentity()) << slot;
    // Valid slots are 0 to 9; the first index beyond either end gives null instead of a matrix.
    EXPECT_EQ(mManager->getBookmark(10), nullptr);
    EXPECT_EQ(mManager->getBookmark(-1), nullptr);
}

// A shape controlled through an in-process connection.
class EditManagerBookmarks : public EditManagerTest
{
protected:
    // Each step needs the one before: the shape file must be written before the datablock preloads
    // it, the datablock must be loaded before the shape takes it, and the connection must exist
    // before it can be given a control object.
    void SetUp() override
    {
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
        mFolder.write("bookmark.dts", std::string(bytes.begin(), bytes.end()));
        mData = new ShapeBaseData();
        mData->shapeName = StringTable::get().insert(mFolder.path("bookmark.dts").c_str());
        ASSERT_TRUE(mData->addToSim());
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        ASSERT_TRUE(mPair.connect());
        mShape = new ShapeBase();
        ASSERT_TRUE(mShape->setDataBlock(mData));
        ASSERT_TRUE(mShape->addToSim());
        mPair.server->setControlObject(mShape);
    }
    // Runs before the base destructor shuts the simulation down. The checks for null cover a SetUp
    // that stopped half way. The control object is released before anything is deleted, and the
    // shape goes before the datablock it uses.
    void TearDown() override
    {
        if (mPair.server.getPointer())
            mPair.server->setControlObject(nullptr);
        if (mPair.client.getPointer())
            mPair.client->deleteObject();
        if (mPair.server.getPointer())
            mPair.server->deleteObject();
        if (mShape)
            mShape->deleteObject();
        if (mData)
            mData->deleteObject();
    }

    static MatrixF placed(float x, float y, float z, float yaw)
    {
        return MatrixF(Point3F(0.0f, 0.0f, yaw), Point3F(x, y, z));
    }
    static bool same(const MatrixF& a, const MatrixF& b)
    {
        // Compares all 16 elements, rotation as well as position, with a small tolerance for
        // rounding.
        for (std::int32_t i = 0; i < 16; ++i)
            if (std::abs(a[i] - b[i]) > 1e-5f)
                return false;
        return true;
    }

    test::MountedFolder mFolder{"embookmark"};
    test::GamePair mPair;
    ShapeBaseData* mData = nullptr;
    ShapeBase* mShape = nullptr;
};

TEST_F(EditManagerBookmarks, StoreAndReturnBySlot)
{
    ASSERT_EQ(EditManager::findControlObject(), mShape);
    const MatrixF first = placed(1, 2, 3, 0.5f);
    mShape->setTransform(first);
    run("EmManager.setBookmark(4);");
    // Moved away in between, so the return to (1, 2, 3) can only come from the bookmark.
    mShape->setTransform(placed(9, 9, 9, 1.0f));
    run("EmManager.gotoBookmark(4);");
    EXPECT_TRUE(same(mShape->getTransform(), first));

    // Slots outside 0..9 neither store nor move.
    const MatrixF elsewhere = placed(-5, 6, 7, 2.0f);
    mShape->setTransform(elsewhere);
    run("EmManager.setBookmark(10); EmManager.setBookmark(-1); EmManager.gotoBookmark(10);"
        "EmManager.gotoBookmark(-1);");
    EXPECT_TRUE(same(mShape->getTransform(), elsewhere));
    for (std::int32_t slot = 0; slot < EditManager::kBookmarkCount; ++slot)
    {
        // Slot 4 rightly holds the first transform; the others must still be untouched.
        if (slot != 4)
        {
            EXPECT_TRUE(mManager->getBookmark(slot)->isIdentity()) << slot;
        }
    }

    // A slot never stored is the origin without rotation; "abc" reads as 0.
    run("EmManager.gotoBookmark(3);");
    EXPECT_TRUE(same(mShape->getTransform(), MatrixF(true)));
    // Moved away again, since the shape already stands at the origin and the next check would
    // otherwise pass without a jump.
    mShape->setTransform(elsewhere);
    run("EmManager.gotoBookmark(\"abc\");");
    EXPECT_TRUE(same(mShape->getTransform(), MatrixF(true)));
}

TEST_F(EditManagerBookmarks, AControlObjectThatIsNoShapeIsLeftAlone)
{
    auto* plain = new PlainControlObject();
    ASSERT_TRUE(plain->addToSim());
    // Takes the shape's place as control object, so one does exist here, yet the lookup gives null
    // because it is no ShapeBase.
    mPair.server->setControlObject(plain);
    const MatrixF where = placed(4, 5, 6, 0.25f);
    plain->setTransform(where);
    EXPECT_EQ(EditManager::findControlObject(), nullptr);
    // Slot 3 is empty, so a jump that was carried out would put the object at the origin instead
    // of (4, 5, 6).
    run("EmManager.setBookmark(1); EmManager.gotoBookmark(3);");
    EXPECT_TRUE(same(plain->getTransform(), where));
    EXPECT_TRUE(mManager->getBookmark(1)->isIdentity());
    // Released before the deletion, so that the connection does not keep controlling a deleted
    // object. TearDown still deletes the shape.
    mPair.server->setControlObject(nullptr);
    plain->deleteObject();
}
} // namespace
