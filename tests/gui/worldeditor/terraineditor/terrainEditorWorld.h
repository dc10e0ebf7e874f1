// The world the terrain editor tests run in: the script engine and kernel,
// the scenes, the recording device, a "MissionGroup", an "EUndoManager",
// a gizmo profile, terrain files written to a mounted folder, server blocks
// made by script (each with an unregistered client counterpart sharing its
// file) and an editor "TeEditor223".
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"
#include "util/undo.h"

namespace terred
{
class TerrainEditorWorld
{
public:
    TerrainEditorWorld()
    {
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
                          "new GizmoProfile(TeGizmos223);"
                          "new SimGroup(MissionGroup);"
                          "new UndoManager(EUndoManager);");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "TeGizmos223", "MissionGroup", "EUndoManager"})
            owned.emplace_back(Sim::lookupObject(name));
        for (const char* name : {"teMatA223", "teMatB223", "teMatC223"})
            material(name);
    }
    ~TerrainEditorWorld()
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        clients.clear();
        EditTSCtrl::lastCameraMatrix.identity();
    }
    TerrainEditorWorld(const TerrainEditorWorld&) = delete;
    TerrainEditorWorld& operator=(const TerrainEditorWorld&) = delete;

    TerrainMaterial* material(const char* name)
    {
        if (auto* found = dynamic_cast<TerrainMaterial*>(Sim::lookupObject(name)))
            return found;
        auto* made = new TerrainMaterial;
        made->setInternalName(name);
        made->assignName(name);
        EXPECT_TRUE(made->addToSim());
        owned.emplace_back(made);
        return made;
    }

    /// A flat terrain file of size samples at height with materials A, B, C.
    std::string terrainFile(const std::string& name, std::uint32_t size = 32, float height = 0.0f)
    {
        TerrainFile file;
        for (const char* material : {"teMatA223", "teMatB223", "teMatC223"})
            file.mMaterials.push_back(TerrainMaterial::lookupOrCreate(material));
        file.setSize(size);
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
                file.setHeight(x, y, TerrainFile::metresToHeight(height));
        EXPECT_TRUE(file.save(folder.path(name).c_str()));
        return folder.path(name);
    }

    /// A server block of MissionGroup on a new file, its corner at origin,
    /// and its client counterpart.
    TerrainBlock* block(const char* name, std::uint32_t size = 32, float squareSize = 1.0f,
                        const Point3F& origin = Point3F(0, 0, 0), float height = 0.0f)
    {
        const std::string file = terrainFile(std::string(name) + ".ter", size, height);
        Con::evaluateFormatted("MissionGroup.add(new TerrainBlock(%s) { terrainFile = \"%s\"; squareSize = %g; });",
                               name, file.c_str(), double(squareSize));
        auto* made = dynamic_cast<TerrainBlock*>(Sim::lookupObject(name));
        EXPECT_NE(made, nullptr) << name;
        if (!made)
            return nullptr;
        owned.emplace_back(made);
        MatrixF at(true);
        at.setPosition(origin);
        made->setTransform(at);
        auto client = std::make_unique<TerrainBlock>();
        client->setNetFlags(client->getNetFlags() | NetObject::ClientGhost);
        client->setFile(made->getTerrainFileName());
        client->setSquareSize(squareSize);
        client->setTransform(at);
        made->setClientObject(client.get());
        clients.push_back(std::move(client));
        return made;
    }

    TerrainEditor* editor(const char* name = "TeEditor223")
    {
        Con::evaluateFormatted("new TerrainEditor(%s) { gizmoProfile = TeGizmos223; profile = GuiDefaultProfile; "
                               "extent = \"800 600\"; };",
                               name);
        auto* made = dynamic_cast<TerrainEditor*>(Sim::lookupObject(name));
        EXPECT_NE(made, nullptr);
        if (made)
            owned.emplace_back(made);
        return made;
    }

    UndoManager* undo() const { return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager")); }

    /// Location (x, y) of block.
    static GridLocation at(TerrainBlock* block, std::int32_t x, std::int32_t y)
    {
        GridLocation location;
        location.x = x;
        location.y = y;
        location.block = block;
        return location;
    }
    static float heightAt(TerrainBlock* block, std::uint32_t x, std::uint32_t y)
    {
        return TerrainFile::heightToMetres(block->getFile()->getHeight(x, y));
    }

    test::MountedFolder folder{"terred223"};
    test::ScriptEngine engine;
    test::GFXRecordingDevice device;
    test::SceneManagers scenes;
    test::SimKernel kernel;
    std::vector<std::unique_ptr<TerrainBlock>> clients;
    std::vector<SimObjectPtr<SimObject>> owned;
};

/// A ray straight down onto world (x, y), as the mouse casts it in a top view.
inline Editor3DMouseEvent downAt(float x, float y)
{
    Editor3DMouseEvent event;
    event.pos = Point3F(x, y, 500.0f);
    event.vec = Point3F(0.0f, 0.0f, -1.0f);
    return event;
}

/// The text a script expression gives.
inline std::string evalText(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string evalText(const char* format, ...)
{
    char code[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(code, sizeof(code), format, args);
    va_end(args);
    Con::evaluateFormatted("$teResult223 = %s;", code);
    return Con::getVariableText("$teResult223");
}
} // namespace terred
