// Two 3D views drawing the scene in one frame: the play view, then an editor
// view over it. Each submits and draws the scene's objects from its own
// camera; the first leaves nothing behind that keeps them from the second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gui/worldeditor/editViewWorld.h"
#include "qnr/gui/gameTSCtrl.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

namespace editview
{
namespace
{
/// A client box that notes each view's submission and draw.
class NotedBox : public ClientBox
{
public:
    void prepareRender(SceneRenderState* state) override
    {
        ++prepared;
        DelegateRenderInst* inst = state->getRenderPass()->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Object);
        inst->renderDelegate = RenderDelegate::fromMethod<&NotedBox::draw>(this);
        state->getRenderPass()->addInst(inst);
    }
    void draw(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*) { ++drawn; }

    int prepared = 0;
    int drawn = 0;
};
} // namespace

class GuiTSControlScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.connected && world.controlled);
        Con::evaluateText("new RenderPassManager(DiffuseRenderPassManager);"
                          "DiffuseRenderPassManager.addManager(new RenderObjectMgr(EvObjectBin) { binType = "
                          "\"Object\"; });"
                          "DiffuseRenderPassManager.addManager(new RenderObjectMgr(EvEditorBin) { binType = "
                          "\"Editor\"; });"
                          "new GameTSCtrl(EvPlay) { profile = EvFocusProfile; extent = \"800 600\"; };");
        world.owned.emplace_back(Sim::lookupObject("DiffuseRenderPassManager"));
        play = dynamic_cast<GameTSCtrl*>(Sim::lookupObject("EvPlay"));
        ASSERT_NE(play, nullptr);
        world.owned.emplace_back(play);
        view = world.view("EvOver");
        ASSERT_NE(view, nullptr);
        view->setDisplayType(EditTSCtrl::DisplayTypeTop);

        // In front of the play camera (at z = 10, looking along +y) and
        // under the top view's.
        box = new NotedBox();
        box->place(Box3F(Point3F(-1, 19, 9), Point3F(1, 21, 11)), Point3F(0, 0, 0), StaticShapeObjectType);
        ASSERT_TRUE(box->addToSim());
        world.owned.emplace_back(box);
    }

    void render(GuiTSCtrl* control) { control->onRender(Point2I(0, 0), RectI(0, 0, 800, 600)); }

    EditViewWorld world;
    GameTSCtrl* play = nullptr;
    EditTSCtrl* view = nullptr;
    NotedBox* box = nullptr;
};

TEST_F(GuiTSControlScene, AViewOverThePlayViewDrawsTheSceneItself)
{
    render(view);
    ASSERT_EQ(box->prepared, 1);
    ASSERT_EQ(box->drawn, 1);

    for (int frame = 0; frame < 3; ++frame)
    {
        box->prepared = box->drawn = 0;
        render(play);
        EXPECT_EQ(box->prepared, 1) << "frame " << frame;
        EXPECT_EQ(box->drawn, 1) << "frame " << frame;
        render(view);
        EXPECT_EQ(box->prepared, 2) << "frame " << frame;
        EXPECT_EQ(box->drawn, 2) << "frame " << frame;
    }
}
} // namespace editview
