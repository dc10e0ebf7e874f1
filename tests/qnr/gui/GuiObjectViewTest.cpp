// The object view control with fixture shapes on the recording device: the
// model from its file field, sequences by number and name, the mount node,
// the orbit limits, the mouse, borrowed models and the view's own clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "gui/core/guiCanvas.h"
#include "lighting/lightManager.h"
#include "platform/platformTime.h"
#include "qnr/gui/guiObjectView.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneTestSupport.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
class ObjectViews : public ::testing::Test
{
protected:
    ObjectViews()
    {
        // The body: three sequences and a node "mount2"; the gun: a node
        // "mountPoint" 5 m along x.
        std::unique_ptr<TSShape> body = test::makeSampleShape();
        body->names[1] = "mount2";
        body->names.push_back(String("Run"));
        TSShape::Sequence run = body->sequences[0];
        run.nameIndex = std::int32_t(body->names.size()) - 1;
        body->sequences.push_back(run);
        write("body.dts", *body);
        std::unique_ptr<TSShape> gun = test::makeSampleShape();
        gun->names[10] = "mountPoint";
        write("gun.dts", *gun);
        mFolder.write("notAShape.dts", "these are not the bytes of a shape");
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    }
    ~ObjectViews() override
    {
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            (*it)->deleteObject();
    }

    void write(const std::string& name, TSShape& shape)
    {
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(shape);
        mFolder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    /// A registered view named ObjectViewTestView made from the script's
    /// field block.
    GuiObjectView* makeView(const std::string& fields = "")
    {
        Con::evaluateText(("new GuiObjectView(ObjectViewTestView) { " + fields + " };").c_str());
        auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObject("ObjectViewTestView"));
        EXPECT_NE(view, nullptr);
        if (view)
            mMade.push_back(view);
        return view;
    }

    std::string path(const char* name) const { return mFolder.path(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    test::MountedFolder mFolder{"objview125"};
    std::vector<SimObject*> mMade;
};

/// The value of a script expression, as text or as a number.
std::string evalText(const std::string& expression)
{
    Con::evaluateText(("$objView125 = " + expression).c_str());
    const std::string value = Con::getVariableText("$objView125");
    Con::setVariableText("$objView125", "");
    return value;
}
float evalFloat(const std::string& expression)
{
    return std::stof("0" + evalText(expression));
}

GuiInputEvent at(std::int32_t x, std::int32_t y)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(x, y);
    return event;
}
} // namespace

TEST_F(ObjectViews, TheShapeFileFieldLoadsTheModel)
{
    GuiObjectView* view = makeView("shapeFile = \"" + path("body.dts") + "\";");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getModel(), nullptr);
    EXPECT_TRUE(view->ownsModel());
    EXPECT_EQ(std::string(view->getShapeFile().c_str()), path("body.dts"));
    // The shape's radius becomes the nearest orbit.
    EXPECT_FLOAT_EQ(view->getMinOrbitDistance(), 3.0f);
    EXPECT_EQ(evalText("ObjectViewTestView.getModel();"), path("body.dts"));

    // A missing file and one that is no shape leave no model and no name.
    for (const char* bad : {"missing.dts", "notAShape.dts"})
    {
        test::LogCapture log;
        Con::evaluateText(("ObjectViewTestView.setModel(\"" + path(bad) + "\");").c_str());
        EXPECT_EQ(view->getModel(), nullptr) << bad;
        EXPECT_TRUE(view->getShapeFile().isEmpty()) << bad;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "GuiObjectView::setObjectModel - Failed to load model '" + path(bad) + "'"))
            << bad;
        EXPECT_FLOAT_EQ(evalFloat("ObjectViewTestView.getMyModelSphereRadius();"), 0.0f) << bad;
    }
}

TEST_F(ObjectViews, SequencesByNumberAndName)
{
    GuiObjectView* view = makeView("shapeFile = \"" + path("body.dts") + "\";");
    ASSERT_NE(view, nullptr);
    Con::evaluateText("ObjectViewTestView.setSeq(1);");
    TSThread* thread = view->getRunThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->getSequence(), 1);

    {
        test::LogCapture log;
        Con::evaluateText("ObjectViewTestView.setSeq(3);");
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "GuiObjectView::_initAnimation - Sequence '3' out of "
                                                 "range for model '" +
                                                     path("body.dts") + "'"));
        EXPECT_EQ(view->getSequenceIndex(), -1);
        EXPECT_EQ(view->getRunThread(), thread);
        EXPECT_EQ(thread->getSequence(), 1);
    }
    {
        test::LogCapture log;
        Con::evaluateText("ObjectViewTestView.setSeq(\"Jump\");");
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "GuiObjectView::_initAnimation - Cannot find animation "
                                                 "sequence 'Jump' on '" +
                                                     path("body.dts") + "'"));
        EXPECT_EQ(thread->getSequence(), 1);
    }
    Con::evaluateText("ObjectViewTestView.setSeq(\"Run\");");
    EXPECT_EQ(thread->getSequence(), 2);

    // A name given before any model starts with the model.
    GuiObjectView* later = new GuiObjectView();
    ASSERT_TRUE(later->addToSim());
    mMade.push_back(later);
    later->setSequenceName(String("Wave"));
    EXPECT_EQ(later->getRunThread(), nullptr);
    later->setObjectModel(String(path("body.dts").c_str()));
    ASSERT_NE(later->getRunThread(), nullptr);
    EXPECT_EQ(later->getRunThread()->getSequence(), 1);
}

TEST_F(ObjectViews, MountsGoOnTheNamedNode)
{
    GuiObjectView* view = makeView("shapeFile = \"" + path("body.dts") + "\";");
    ASSERT_NE(view, nullptr);
    Con::evaluateText(("ObjectViewTestView.setMount(\"" + path("gun.dts") + "\", 2);").c_str());
    ASSERT_NE(view->getMountedModel(), nullptr);
    EXPECT_EQ(view->getMountNodeIndex(), view->getModel()->getShape()->findNode(String("mount2")));
    EXPECT_EQ(view->getMountNodeIndex(), 1);
    // The gun is held at its mount point, 5 m along its x axis.
    const Point3F offset = view->getMountTransform().getPosition();
    EXPECT_FLOAT_EQ(offset.x, -5.0f);
    EXPECT_EQ(evalText("ObjectViewTestView.getMountedModel();"), path("gun.dts"));

    test::LogCapture log;
    Con::evaluateText(("ObjectViewTestView.setMount(\"" + path("gun.dts") + "\", \"hand\");").c_str());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiObjectView::_initMount - No node 'hand' on '" + path("body.dts") + "'"));
    // Loaded, but not drawn anywhere.
    EXPECT_NE(view->getMountedModel(), nullptr);
    EXPECT_EQ(view->getMountNodeIndex(), -1);

    log.clear();
    Con::evaluateText(("ObjectViewTestView.setMountedModel(\"" + path("nope.dts") + "\");").c_str());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "GuiObjectView::setMountedObject -  Failed to load object "
                                               "model '" +
                                                   path("nope.dts") + "'"));
    EXPECT_EQ(view->getMountedModel(), nullptr);
}

TEST_F(ObjectViews, OrbitLimits)
{
    GuiObjectView* view = makeView("shapeFile = \"" + path("body.dts") + "\";");
    ASSERT_NE(view, nullptr);
    struct Case
    {
        const char* statement;
        float orbit;
    };
    // The shape's radius (3) is the lower limit, 10 the upper one; setCamera
    // applies only the lower one.
    const Case cases[] = {
        {"ObjectViewTestView.setOrbitDistance(100);", 10.0f},
        {"ObjectViewTestView.setOrbitDistance(-1);", 3.0f},
        {"ObjectViewTestView.setOrbitDistance(7);", 7.0f},
        {"ObjectViewTestView.setCamera(0, 0, 0, 100);", 100.0f},
        {"ObjectViewTestView.setCamera(0, 0, 0, 1);", 3.0f},
    };
    for (const Case& c : cases)
    {
        Con::evaluateText(c.statement);
        EXPECT_FLOAT_EQ(evalFloat("ObjectViewTestView.getOrbitDistance();"), c.orbit) << c.statement;
    }
    Con::evaluateText("ObjectViewTestView.setCamera(90, 0, 180, 5);");
    EXPECT_NEAR(view->getCameraRotation().x, 1.5707963f, 1e-5f);
    EXPECT_NEAR(view->getCameraRotation().z, 3.1415927f, 1e-5f);

    // The camera looks at the shape's centre from the orbit distance.
    view->setCameraRotation(0.0f, 0.0f, 0.0f, 5.0f);
    ViewCameraQuery query;
    ASSERT_TRUE(view->queryCamera(query));
    const Point3F eye = query.cameraMatrix.getPosition();
    EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.y, -5.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(query.nearDist, 0.42f);
    EXPECT_FLOAT_EQ(query.farDist, 2100.0f);
    EXPECT_FLOAT_EQ(query.fov, 0.89757144f);
}

// The light points along the unit length of the direction given, up for a
// zero one; the field keeps what was given.
TEST_F(ObjectViews, TheLightPointsAlongTheGivenDirectionMadeUnitLength)
{
    GuiObjectView* view = makeView("lightDirection = \"0 0 0\";");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->onWake());
    ASSERT_NE(view->getLight(), nullptr);
    const auto expectDirection = [&](const Point3F& expected, const char* what)
    {
        const Point3F d = view->getLight()->getDirection();
        EXPECT_NEAR(d.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(d.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(d.z, expected.z, 1e-5f) << what;
    };
    expectDirection(Point3F(0.0f, 0.0f, 1.0f), "zero at the wake");
    struct Case
    {
        const char* statement;
        Point3F direction;
    };
    const Case cases[] = {
        {"ObjectViewTestView.setLightDirection(\"0 0 0.005\");", Point3F(0.0f, 0.0f, 1.0f)},
        {"ObjectViewTestView.setLightDir(0, 3, -4);", Point3F(0.0f, 0.6f, -0.8f)},
        {"ObjectViewTestView.lightDirection = \"0 0 0\";", Point3F(0.0f, 0.0f, 1.0f)},
        {"ObjectViewTestView.setLightDirection(\"-0.004 0 0\");", Point3F(-1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        Con::evaluateText(c.statement);
        expectDirection(c.direction, c.statement);
    }
    EXPECT_EQ(evalText("ObjectViewTestView.lightDirection;"), "-0.004 0 0");
    view->onSleep();
}

TEST_F(ObjectViews, TheMouseSpinsAndZoomsOnlyWhereAllowed)
{
    Con::evaluateText("new GuiCanvas(ObjectViewTestCanvas);");
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("ObjectViewTestCanvas"));
    ASSERT_NE(canvas, nullptr);
    mMade.push_back(canvas);
    GuiObjectView* view = makeView("allowSpinH = false; allowSpinV = false;");
    ASSERT_NE(view, nullptr);
    canvas->setContent(view);
    ASSERT_TRUE(view->isAwake());

    view->onMouseDown(at(10, 10));
    EXPECT_EQ(view->getMouseState(), 0);
    EXPECT_EQ(canvas->getMouseLockControl(), nullptr);

    view->setDataField(StringTable::get().insert("allowSpinH"), nullptr, "1");
    const Point3F before = view->getCameraRotation();
    view->onMouseDown(at(10, 10));
    EXPECT_EQ(view->getMouseState(), 1);
    EXPECT_EQ(canvas->getMouseLockControl(), view);
    view->onMouseDragged(at(30, 50));
    // Only the allowed spin turns: 20 pixels at 0.01 each.
    EXPECT_FLOAT_EQ(view->getCameraRotation().z, before.z + 0.2f);
    EXPECT_FLOAT_EQ(view->getCameraRotation().x, before.x);
    view->onMouseUp(at(30, 50));
    EXPECT_EQ(view->getMouseState(), 0);
    EXPECT_EQ(canvas->getMouseLockControl(), nullptr);

    // A right drag zooms past the limits; a right release ends it.
    view->onRightMouseDown(at(0, 0));
    EXPECT_EQ(view->getMouseState(), 2);
    view->onRightMouseDragged(at(0, -700));
    EXPECT_FLOAT_EQ(view->getOrbitDistance(), -2.0f);
    view->onRightMouseUp(at(0, -700));
    EXPECT_EQ(view->getMouseState(), 0);
}

TEST_F(ObjectViews, ABorrowedModelIsForgottenAtSleepAndWhenDeleted)
{
    Con::evaluateText("new GuiCanvas(ObjectViewTestCanvas);");
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("ObjectViewTestCanvas"));
    ASSERT_NE(canvas, nullptr);
    mMade.push_back(canvas);
    GuiObjectView* view = makeView();
    ASSERT_NE(view, nullptr);
    // Another content puts the view to sleep; the canvas deletes it.
    auto* blank = new GuiControl();
    ASSERT_TRUE(blank->addToSim());
    canvas->setContent(view);

    const Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(path("body.dts").c_str()));
    ASSERT_FALSE(shape.isNull());
    auto character = std::make_unique<TSShapeInstance>(shape, true);
    {
        test::LogCapture log;
        view->setObjectModel(static_cast<TSShapeInstance*>(nullptr));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "GuiObjectView::setObjectModel - Failed to set empty "
                                 "model."));
    }
    view->setObjectModel(character.get());
    EXPECT_EQ(view->getModel(), character.get());
    EXPECT_FALSE(view->ownsModel());
    EXPECT_GT(evalFloat("ObjectViewTestView.getMyModelSphereRadius();"), 0.0f);

    canvas->setContent(blank);
    EXPECT_EQ(view->getModel(), nullptr);
    EXPECT_FLOAT_EQ(evalFloat("ObjectViewTestView.getMyModelSphereRadius();"), 0.0f);

    // Awake again with the instance, which its owner then deletes: the view
    // is left without a model and never reaches the freed one.
    canvas->setContent(view);
    view->setObjectModel(character.get());
    view->setSequence(1);
    ASSERT_NE(view->getRunThread(), nullptr);
    character.reset();
    EXPECT_EQ(view->getModel(), nullptr);
    EXPECT_EQ(view->getRunThread(), nullptr);
    view->drawWorld(RectI(0, 0, 10, 10));
    canvas->setContent(blank);
}

// A character's shape holds every item's mesh and shows a few: the view
// frames the meshes shown. Here the sample shape's first detail shows a
// cube of half size 1 at the origin, the skin quad up to 2 m and the glass
// pane on the hand 2 m up; the shape's own bounds reach from -1 to 3.
TEST_F(ObjectViews, ABorrowedModelIsFramedByTheMeshesItShows)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->details[0].objectDetailNum = 0;
    write("framed.dts", *shape);
    const Resource<TSShape> loaded = ResourceManager::get().load(Quenor::Path(path("framed.dts").c_str()));
    ASSERT_FALSE(loaded.isNull());
    TSShapeInstance character(loaded, true);
    GuiObjectView* view = makeView();
    ASSERT_NE(view, nullptr);
    const auto eyeHeight = [view]
    {
        view->setCameraRotation(0.0f, 0.0f, 0.0f, 5.0f);
        ViewCameraQuery query;
        EXPECT_TRUE(view->queryCamera(query));
        return query.cameraMatrix.getPosition().z;
    };
    const float wholeShape = std::sqrt(24.0f) / 2.0f;
    const float cube = std::sqrt(3.0f);

    // Everything shown: the shape's own centre (1 m up), radius and bounds.
    view->setObjectModel(&character);
    EXPECT_FLOAT_EQ(view->getMinOrbitDistance(), 3.0f);
    EXPECT_NEAR(view->getModelSphereRadius(), wholeShape, 1e-5f);
    EXPECT_NEAR(eyeHeight(), 1.0f, 1e-5f);

    // The skin and the glass hidden afterwards: the cube alone, centred on
    // the origin.
    character.setMeshForceHidden(1, true);
    character.setMeshForceHidden(2, true);
    EXPECT_NEAR(evalFloat("ObjectViewTestView.getMyModelSphereRadius();"), cube, 1e-5f);
    EXPECT_NEAR(eyeHeight(), 0.0f, 1e-5f);

    // Set while they are hidden, the cube is also the lower orbit limit.
    view->unloadModel();
    view->setObjectModel(&character);
    EXPECT_NEAR(view->getMinOrbitDistance(), cube, 1e-5f);

    // Nothing shown: the shape's bounds again.
    character.setMeshForceHidden(0, true);
    EXPECT_NEAR(view->getModelSphereRadius(), wholeShape, 1e-5f);
    EXPECT_NEAR(eyeHeight(), 1.0f, 1e-5f);
    view->unloadModel();
}

TEST_F(ObjectViews, TheOwnedThreadRunsOnTheViewsClockEvenWhenTimeStands)
{
    auto* pass = new RenderPassManager;
    pass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(pass->addToSim());
    mMade.push_back(pass);
    GuiObjectView* view = makeView("shapeFile = \"" + path("body.dts") + "\"; animSequence = \"Walk\";");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->onWake());
    ASSERT_NE(view->getLight(), nullptr);
    TSThread* thread = view->getRunThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_GT(thread->getDuration(), 0.0f);

    // The current detail's mesh objects, hidden so that a draw leaves their
    // last render times as the step before it set them.
    TSShapeInstance* model = view->getModel();
    ASSERT_NE(model, nullptr);
    const TSShape* shape = model->getShape();
    ASSERT_GE(model->getCurrentDetail(), 0);
    const std::int32_t subShape = shape->details[std::size_t(model->getCurrentDetail())].subShapeNum;
    ASSERT_GE(subShape, 0);
    const std::int32_t first = shape->subShapeFirstObject[std::size_t(subShape)];
    const std::int32_t end = first + shape->subShapeNumObjects[std::size_t(subShape)];
    ASSERT_LT(first, end);
    const auto hideAt = [&](std::uint32_t time)
    {
        for (std::int32_t i = first; i < end; ++i)
        {
            model->mMeshObjects[std::size_t(i)].forceHidden = true;
            model->mMeshObjects[std::size_t(i)].mLastTime = time;
        }
    };

    Con::setVariableText("$timeScale", "0");
    hideAt(10);
    const float start = thread->getPos();
    const std::uint32_t step = std::uint32_t(thread->getDuration() * 1000.0f / 4.0f);
    Platform::advanceTime(step);
    view->drawWorld(RectI(0, 0, 10, 10));
    EXPECT_NEAR(thread->getPos(), start + 0.25f, 0.01f);
    // While time stands the skins are told their pose changed.
    for (std::int32_t i = first; i < end; ++i)
        EXPECT_EQ(model->mMeshObjects[std::size_t(i)].mLastTime, 9u) << i;
    Con::setVariableText("$timeScale", "1");
    hideAt(10);
    view->drawWorld(RectI(0, 0, 10, 10));
    for (std::int32_t i = first; i < end; ++i)
        EXPECT_EQ(model->mMeshObjects[std::size_t(i)].mLastTime, 10u) << i;

    // The view's light is lit only while the view draws.
    if (LightManager* lights = LightManager::findActive())
    {
        EXPECT_EQ(lights->getSpecialLight(LightManager::slSunLightType), nullptr);
    }
    view->onSleep();
}

namespace
{
std::int32_t gObjectViewHostLeaves = 0;
void objectViewHostLeave(GuiObjectView*)
{
    ++gObjectViewHostLeaves;
}
} // namespace

// The mouse callbacks run the script method, or the host's hook instead
// when one is set; the exports refuse to run before the engine starts.
TEST_F(ObjectViews, CallbacksAndExports)
{
    GuiObjectView* view = makeView();
    ASSERT_NE(view, nullptr);
    Con::evaluateText("function ObjectViewTestView::onMouseEnter(%this) { $objView125Enter++; }"
                      "function ObjectViewTestView::onMouseLeave(%this) { $objView125Leave++; }");
    view->onMouseEnter(at(1, 1));
    view->onMouseLeave(at(1, 1));
    EXPECT_EQ(Con::getVariableInt("$objView125Enter"), 1);
    EXPECT_EQ(Con::getVariableInt("$objView125Leave"), 1);

    const auto setLeave =
        test::exportedFunction<void (*)(void (*)(GuiObjectView*))>("set_cbGuiObjectView_onMouseLeave");
    ASSERT_NE(setLeave, nullptr);
    gObjectViewHostLeaves = 0;
    setLeave(&objectViewHostLeave);
    view->onMouseLeave(at(1, 1));
    setLeave(nullptr);
    EXPECT_EQ(gObjectViewHostLeaves, 1);
    EXPECT_EQ(Con::getVariableInt("$objView125Leave"), 1);
    Con::setVariableText("$objView125Enter", "");
    Con::setVariableText("$objView125Leave", "");

    for (const char* name : {"fnGuiObjectView_create", "fnGuiObjectView_staticGetType",
                             "set_cbGuiObjectView_onMouseEnter", "fnGuiObjectView_setLightDirection"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const auto getOrbit =
        test::exportedFunction<float (*)(GuiObjectView*)>("fnGuiObjectView_getOrbitDistance");
    ASSERT_NE(getOrbit, nullptr);
    test::LogCapture log;
    EXPECT_FLOAT_EQ(getOrbit(view), 0.0f);
    EXPECT_TRUE(
        log.contains("EngineAPI: Engine not initialized when calling GuiObjectView::getOrbitDistance"));
}
