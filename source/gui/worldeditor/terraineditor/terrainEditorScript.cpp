// The terrain editor's script methods.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/terraineditor/terrainActions.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

namespace
{
// Exposes the terrain editor to scripts through thin wrappers. Each console method turns its
// object into an editor with this cast, which gives null for another type, and then falls back to
// a neutral result such as 0, an empty string or -1. Script arguments start at argv[2], so the
// count limits in the macros are two higher than the number of arguments a script passes. Blocks
// travel as object ids with 0 for none, and built strings are copied to the console's scratch text
// before they are returned. Material methods that take an index work on the client counterpart of
// the active block, while the block-wide queries walk the attached blocks.
TerrainEditor* terrainEditorOf(SimObject* object)
{
    return dynamic_cast<TerrainEditor*>(object);
}

/// Joins the names, each followed by a new line.
const char* terrainEditorNameList(const std::vector<const char*>& names)
{
    std::string text;
    for (const char* name : names)
    {
        // A null name still gets its line, so line positions keep matching the indices of the
        // list: grass, null, rock becomes "grass", an empty line and "rock".
        text += name ? name : "";
        text += "\n";
    }
    // The local string dies on return, so the script is given a copy.
    return Con::copyToScratchText(text.c_str());
}

// A plain function with the editor as its first parameter, the form in which the macro below is
// handed its target.
void terrainEditorAutoMaterialLayer(TerrainEditor* editor, float minHeight, float maxHeight, float minSlope,
                                    float maxSlope, float coverage)
{
    editor->autoMaterialLayer(minHeight, maxHeight, minSlope, maxSlope, coverage);
}
} // namespace

ENGINE_SCRIPT_METHOD(TerrainEditor, autoMaterialLayer, terrainEditorAutoMaterialLayer,
                     "virtual void autoMaterialLayer(F32 minHeight, F32 maxHeight, F32 minSlope, F32 maxSlope, F32 "
                     "coverage)",
                     "Rule based terrain painting.\n@param minHeight Minimum terrain height.@param maxHeight Maximum "
                     "terrain height.@param minSlope Minimum terrain slope.@param maxSlope Maximum terrain "
                     "slope.@param coverage Terrain coverage amount.");

ConsoleMethod(TerrainEditor, attachTerrain, void, 2, 3, "(TerrainBlock terrain)")
{
    // Without an argument the empty name makes attach gather the blocks of the mission group
    // instead of a single one.
    if (TerrainEditor* self = terrainEditorOf(object))
        self->attach(argc > 2 ? argv[2].getText() : "");
}

ConsoleMethod(TerrainEditor, getTerrainBlockCount, std::int32_t, 2, 2, "()")
{
    TerrainEditor* self = terrainEditorOf(object);
    // Counts live blocks, so the number can drop when a block is deleted without any call to this
    // editor.
    return self ? std::int32_t(self->attachedBlocks().size()) : 0;
}

ConsoleMethod(TerrainEditor, getTerrainBlock, std::int32_t, 3, 3, "(S32 index)")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return 0;
    // The list is built anew for each call, so an index may name a different block once an earlier
    // one has been deleted. Scripts that keep a block for longer should hold its id.
    const std::vector<TerrainBlock*> blocks = self->attachedBlocks();
    const auto index = std::int32_t(argv[2].getInt());
    // An index out of range quietly gives 0, the same answer as for a wrong object.
    if (index < 0 || std::uint32_t(index) >= blocks.size())
        return 0;
    return std::int32_t(blocks[std::uint32_t(index)]->getId());
}

ConsoleMethod(TerrainEditor, getTerrainBlocksMaterialList, const char*, 2, 2,
              "() gets the list of current terrain materials for all terrain blocks.")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return "";
    // Collects names in attachment order and keeps the first of each: blocks with grass, rock and
    // rock, sand give grass, rock, sand. A position in this list is therefore no material index of
    // any block; getMaterials serves that purpose.
    std::vector<const char*> names;
    for (TerrainBlock* block : self->attachedBlocks())
        for (std::uint32_t i = 0; i < block->getMaterialCount(); ++i)
        {
            // A slot can hold no material; it then counts as an empty name.
            TerrainMaterial* material = block->getMaterial(i);
            const char* name = material ? material->getInternalName().c_str() : nullptr;
            if (!name)
                name = "";
            // Interned names compare as shared text.
            bool seen = false;
            for (const char* held : names)
                seen = seen || held == name;
            if (!seen)
                names.push_back(name);
        }
    return terrainEditorNameList(names);
}

ConsoleMethod(TerrainEditor, setBrushType, void, 3, 3, "(string type)One of box, ellipse, selection.")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->setBrushType(argv[2].getText());
}

ConsoleMethod(TerrainEditor, getBrushType, const char*, 2, 2, "()")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self ? self->getBrush()->typeName() : "";
}

ConsoleMethod(TerrainEditor, setBrushSize, void, 3, 4, "(int w [, int h])")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return;
    const auto w = std::int32_t(argv[2].getInt());
    std::int32_t h = argc > 3 ? std::int32_t(argv[3].getInt()) : 0;
    // A height that is left out or given as 0 follows the width, so both (5) and (5, 0) ask for a
    // 5 by 5 brush. Negative values are passed on to the setter as they are.
    if (h == 0)
        h = w;
    self->setBrushSize(w, h);
}

ConsoleMethod(TerrainEditor, getBrushSize, const char*, 2, 2, "()")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return "";
    // Two 32-bit numbers, a space and the terminator need at most 24 characters.
    char text[64];
    std::snprintf(text, sizeof(text), "%d %d", self->getBrushSize().x, self->getBrushSize().y);
    return Con::copyToScratchText(text);
}

ConsoleMethod(TerrainEditor, setBrushPressure, void, 3, 3, "(float pressure)")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->setBrushPressure(argv[2].getFloat());
}

ConsoleMethod(TerrainEditor, getBrushPressure, float, 2, 2, "()")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self ? self->getBrushPressure() : 0.0f;
}

ConsoleMethod(TerrainEditor, setBrushSoftness, void, 3, 3, "(float softness)")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->setBrushSoftness(argv[2].getFloat());
}

ConsoleMethod(TerrainEditor, getBrushSoftness, float, 2, 2, "()")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self ? self->getBrushSoftness() : 0.0f;
}

ConsoleMethod(TerrainEditor, getBrushPos, const char*, 2, 2, "Returns a Point2I.")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return "";
    char text[64];
    // These are grid coordinates, not world units, and the block they belong to is not part of the
    // answer.
    std::snprintf(text, sizeof(text), "%d %d", self->getBrush()->location().x, self->getBrush()->location().y);
    return Con::copyToScratchText(text);
}

ConsoleMethod(TerrainEditor, setBrushPos, void, 3, 3, "Location")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // One number is enough: "12" moves the brush to 12, 0. Text without a leading number, or empty
    // text, leaves it where it is.
    if (std::sscanf(argv[2].getText(), "%d %d", &x, &y) < 1)
        return;
    // Starts from a copy of the current location, so the brush keeps its block while x and y are
    // replaced.
    GridLocation location = self->getBrush()->location();
    location.x = x;
    location.y = y;
    self->getBrush()->setLocation(location);
}

ConsoleMethod(TerrainEditor, setAction, void, 3, 3, "(string action_name)")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->setAction(argv[2].getText());
}

ConsoleMethod(TerrainEditor, getActionName, const char*, 3, 3, "(int num)")
{
    TerrainEditor* self = terrainEditorOf(object);
    // An index out of range gives an empty string, so a script can walk from 0 up to getNumActions
    // without further checks.
    return self ? self->getActionName(std::int32_t(argv[2].getInt())) : "";
}

ConsoleMethod(TerrainEditor, getNumActions, std::int32_t, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self ? std::int32_t(self->getActionCount()) : 0;
}

ConsoleMethod(TerrainEditor, getCurrentAction, const char*, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self ? self->getCurrentActionName() : "";
}

ConsoleMethod(TerrainEditor, resetSelWeights, void, 3, 3, "(bool clear)")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->resetSelWeights(argv[2].getBool());
}

ConsoleMethod(TerrainEditor, clearSelection, void, 2, 2, "")
{
    // Empties the default selection and leaves the brush alone. While that selection is the
    // current one, processAction then does nothing unless mProcessUsesBrush is set.
    if (TerrainEditor* self = terrainEditorOf(object))
        self->getDefaultSelection().clear();
}

ConsoleMethod(TerrainEditor, processAction, void, 2, 3, "(string action=NULL)")
{
    // With no argument the empty name stands for the current action.
    if (TerrainEditor* self = terrainEditorOf(object))
        self->processAction(argc > 2 ? argv[2].getText() : "");
}

ConsoleMethod(TerrainEditor, getActiveTerrain, std::int32_t, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    TerrainBlock* block = self ? self->getActiveTerrain() : nullptr;
    // The editor holds the block weakly, so this also gives 0 once the active block has been
    // deleted.
    return block ? std::int32_t(block->getId()) : 0;
}

ConsoleMethod(TerrainEditor, getNumTextures, std::int32_t, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return 0;
    // The test is for an active block, so attached blocks alone are not enough to get a count.
    if (!self->getActiveTerrain())
    {
        Con::errorLine("TerrainEditor::%s: not attached to a terrain block!", "getNumTextures");
        return 0;
    }
    std::int32_t count = 0;
    // Adds up the slots of every block without looking for repeats: two blocks with 3 and 4
    // materials give 7 even when they share some, unlike getTerrainBlocksMaterialList.
    for (TerrainBlock* block : self->attachedBlocks())
        count += std::int32_t(block->getMaterialCount());
    return count;
}

ConsoleMethod(TerrainEditor, markEmptySquares, void, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (self && !self->getActiveTerrain())
        Con::errorLine("TerrainEditor::%s: not attached to a terrain block!", "markEmptySquares");
}

ConsoleMethod(TerrainEditor, mirrorTerrain, void, 3, 3, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (self && !self->getActiveTerrain())
        Con::errorLine("TerrainEditor::%s: not attached to a terrain block!", "mirrorTerrain");
}

ConsoleMethod(TerrainEditor, setTerraformOverlay, void, 3, 3,
              "(bool overlayEnable) - sets the terraformer current heightmap to draw as an overlay over the "
              "current terrain.")
{
}

ConsoleMethod(TerrainEditor, updateMaterial, bool, 4, 4,
              "( int index, string matName )\nChanges the material name at the index.")
{
    TerrainEditor* self = terrainEditorOf(object);
    // The result is false both for a wrong object and for a change the editor turned down, so a
    // script cannot tell the two apart.
    return self && self->updateMaterial(std::int32_t(argv[2].getInt()), argv[3].getText());
}

ConsoleMethod(TerrainEditor, addMaterial, bool, 3, 3, "( string matName )\nAdds a new material.")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self && self->addMaterial(argv[2].getText());
}

ConsoleMethod(TerrainEditor, removeMaterial, void, 3, 3, "( int index ) - Remove the material at the given index.")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->removeMaterial(std::int32_t(argv[2].getInt()));
}

ConsoleMethod(TerrainEditor, getMaterialCount, std::int32_t, 2, 2, "Returns the current material count.")
{
    TerrainEditor* self = terrainEditorOf(object);
    return self ? self->getMaterialCount() : 0;
}

ConsoleMethod(TerrainEditor, getMaterials, const char*, 2, 2, "() gets the list of current terrain materials.")
{
    TerrainEditor* self = terrainEditorOf(object);
    // Null asks for the counterpart of the active block. No error is printed when there is none;
    // the list is just empty.
    TerrainBlock* block = self ? self->clientTerrainOf(nullptr) : nullptr;
    if (!block)
        return "";
    std::vector<const char*> names;
    for (std::uint32_t i = 0; i < block->getMaterialCount(); ++i)
    {
        TerrainMaterial* material = block->getMaterial(i);
        // Repeats and empty slots are kept here, so line n of the result is the material at index
        // n, the number that getMaterialName takes.
        names.push_back(material ? material->getInternalName().c_str() : "");
    }
    return terrainEditorNameList(names);
}

ConsoleMethod(TerrainEditor, getMaterialName, const char*, 3, 3,
              "( int index ) - Returns the name of the material at the given index.")
{
    TerrainEditor* self = terrainEditorOf(object);
    TerrainBlock* block = self ? self->clientTerrainOf(nullptr) : nullptr;
    if (!block)
        return "";
    const auto index = std::int32_t(argv[2].getInt());
    // The negative test comes first, so the cast to unsigned is made on values from 0 up. A bad
    // index is reported on the console, while a missing block is not.
    if (index < 0 || std::uint32_t(index) >= block->getMaterialCount())
    {
        Con::errorLine("TerrainEditor::getMaterialName - index out of range!");
        return "";
    }
    TerrainMaterial* material = block->getMaterial(std::uint32_t(index));
    // The pointer can be null for an empty slot, and scripts get an empty string for it.
    const char* name = material ? material->getInternalName().c_str() : nullptr;
    return name ? name : "";
}

ConsoleMethod(TerrainEditor, getMaterialIndex, std::int32_t, 3, 3,
              "( string name ) - Returns the index of the material with the given name or -1.")
{
    TerrainEditor* self = terrainEditorOf(object);
    // A wrong object gives the same -1 as an unknown name.
    return self ? self->getMaterialIndex(argv[2].getText()) : -1;
}

ConsoleMethod(TerrainEditor, reorderMaterial, void, 4, 4,
              "( int index, int order ) - Reorder material at the given index to the new position, changing the "
              "order in which it is rendered / blended.")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->reorderMaterial(std::int32_t(argv[2].getInt()), std::int32_t(argv[3].getInt()));
}

ConsoleMethod(TerrainEditor, getTerrainUnderWorldPoint, std::int32_t, 3, 5,
              "(x/y/z) Gets the terrain block that is located under the given world point.\n@param x/y/z The world "
              "coordinates (floating point values) you wish to query at. These can be formatted as either a string "
              "(\"x y z\") or separately as (x, y, z)\n@return Returns the ID of the requested terrain block (0 if "
              "not found).\n\n")
{
    TerrainEditor* self = terrainEditorOf(object);
    if (!self)
        return 0;
    const char* a = argv[2].getText();
    // Arguments left out become empty strings, so the tests below tell the two call forms apart by
    // which texts are empty.
    const char* b = argc > 3 ? argv[3].getText() : "";
    const char* c = argc > 4 ? argv[4].getText() : "";
    Point3F point(0.0f, 0.0f, 0.0f);
    // Numbers missing from the single string stay 0: "10 20" queries the point 10, 20, 0.
    if (*a && !*b && !*c)
        std::sscanf(a, "%f %f %f", &point.x, &point.y, &point.z);
    else if (*a && *b && *c)
        point.set(argv[2].getFloat(), argv[3].getFloat(), argv[4].getFloat());
    else
    {
        Con::errorLine("TerrainEditor.getTerrainUnderWorldPoint(): Invalid argument count! Valid arguments are "
                       "either \"x y z\" or x,y,z\n");
        return 0;
    }
    // The search runs downward from the point, so z matters: a point beneath the surface does not
    // find the terrain above it.
    TerrainBlock* block = self->terrainBelowPoint(point.x, point.y, point.z);
    return block ? std::int32_t(block->getId()) : 0;
}

ConsoleMethod(TerrainEditor, getSlopeLimitMinAngle, float, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    // In degrees, 0 for a new editor, which is also what a wrong object returns.
    return self ? self->getSlopeMinAngle() : 0.0f;
}

ConsoleMethod(TerrainEditor, setSlopeLimitMinAngle, void, 3, 3, "")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->setSlopeMinAngle(argv[2].getFloat());
}

ConsoleMethod(TerrainEditor, getSlopeLimitMaxAngle, float, 2, 2, "")
{
    TerrainEditor* self = terrainEditorOf(object);
    // In degrees, 90 for a new editor; a wrong object gives 0 here, not that default.
    return self ? self->getSlopeMaxAngle() : 0.0f;
}

ConsoleMethod(TerrainEditor, setSlopeLimitMaxAngle, void, 3, 3, "")
{
    if (TerrainEditor* self = terrainEditorOf(object))
        self->setSlopeMaxAngle(argv[2].getFloat());
}
