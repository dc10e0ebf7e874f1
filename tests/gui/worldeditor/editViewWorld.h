// The world the editor view tests run in: the script engine, a client
// scene, a local connection pair whose control object is a Camera at
// (0, 0, 10), a gizmo profile "EvGizmos" and the recording device.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "gfx/gFont.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/gizmo.h"
#include "qnr/camera/camera.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"

namespace editview
{
/// A placed box of the client scene.
class ClientBox : public test::BoxSceneObject
{
    using Parent = test::BoxSceneObject;

public:
    ClientBox() { mNetFlags |= ClientGhost; }
    bool onAdd() override
    {
        if (!Parent::onAdd())
            return false;
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        Parent::onRemove();
    }
};

class EditViewWorld
{
public:
    EditViewWorld()
    {
        gClientSceneGraph = &scene;
        scene.setVisibleDistance(2000.0f);
        scene.setNearClip(0.5f);
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(EvFocusProfile) { canKeyFocus = true; };"
            "new GizmoProfile(EvGizmos);");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "EvFocusProfile", "EvGizmos"})
            owned.emplace_back(Sim::lookupObject(name));
        connected = pair.connect();
        auto* data = new CameraData();
        // Ghosts name their datablock by an id of the datablock range.
        data->assignName("EvObserver");
        if (data->addToSim(SimObjectId(300)))
            owned.emplace_back(data);
        camera = new Camera();
        MatrixF at(true);
        at.setPosition(Point3F(0.0f, 0.0f, 10.0f));
        camera->setTransform(at);
        if (camera->setDataBlock(data) && camera->addToSim())
            owned.emplace_back(camera);
        else
        {
            delete camera;
            camera = nullptr;
        }
        if (connected && camera)
        {
            // The editor makes cameras ghostable to their connections.
            camera->onEditorEnable();
            pair.server->activateGhosting();
            pair.server->setControlObject(camera);
            controlled = pair.server->getControlObject() == camera;
            pair.step(12);
        }
    }
    ~EditViewWorld()
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        gClientSceneGraph = nullptr;
        Con::removeVariable("$pref::GUI::disableFontCache");
        GFont::refreshPreferences();
        EditTSCtrl::lastCameraMatrix.identity();
        EditTSCtrl::lastCameraPosition.set(0.0f, 0.0f, 0.0f);
        EditTSCtrl::lastCameraOrtho = false;
    }
    EditViewWorld(const EditViewWorld&) = delete;
    EditViewWorld& operator=(const EditViewWorld&) = delete;

    /// A registered view of the class made by script, 800 x 600 at the
    /// position, on the world's gizmo profile.
    template <class View = EditTSCtrl>
    View* view(const char* name, const char* className = "EditTSCtrl", Point2I position = Point2I(0, 0))
    {
        Con::evaluateFormatted("new %s(%s) { gizmoProfile = EvGizmos; profile = EvFocusProfile; "
                               "position = \"%d %d\"; extent = \"800 600\"; };",
                               className, name, position.x, position.y);
        auto* made = dynamic_cast<View*>(Sim::lookupObject(name));
        if (made)
            owned.emplace_back(made);
        return made;
    }

    /// A box of the client scene from low to high.
    ClientBox* box(const Point3F& low, const Point3F& high)
    {
        auto* made = new ClientBox();
        made->place(Box3F(low, high), Point3F(0.0f, 0.0f, 0.0f), StaticShapeObjectType);
        if (!made->addToSim())
        {
            delete made;
            return nullptr;
        }
        owned.emplace_back(made);
        return made;
    }

    test::ScriptEngine engine;
    test::SimKernel kernel;
    SceneManager scene{true};
    test::GFXRecordingDevice device;
    test::GamePair pair;
    bool connected = false;
    bool controlled = false;
    Camera* camera = nullptr;
    std::vector<SimObjectPtr<SimObject>> owned;
};
} // namespace editview
