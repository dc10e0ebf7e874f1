// Undo of the terrain editor's strokes and material-list changes, the
// material operations, rule-based painting and whole-terrain smoothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "math/mRandom.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

namespace
{
// The manager is looked up by name on every call and never cached. The result is null when nothing
// is registered as EUndoManager or when that object is not an UndoManager, so callers test it
// first.
UndoManager* editorUndoManager()
{
    return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
}

// A null material and a null name both come back as an empty text, so the result can go straight
// into strcasecmp or snprintf.
const char* materialNameOf(TerrainMaterial* material)
{
    const char* name = material ? material->getInternalName().c_str() : nullptr;
    return name ? name : "";
}

/// The file's material data rebuilt and the block's two material-refresh
/// flags set, through the block's own update of an entry to itself.
void refreshMaterialData(TerrainBlock* block)
{
    if (block->getMaterialCount() > 0)
        block->updateMaterial(0, materialNameOf(block->getMaterial(0)));
}
} // namespace

// ---- Strokes ---------------------------------------------------------------------------

TerrainEditorUndoAction::TerrainEditorUndoAction(TerrainEditor* editor, std::unique_ptr<Selection> states)
    : UndoAction("Terrain Editor Action"), mEditor(editor), mSavedStates(std::move(states))
{
}

// Exchanges the saved cells with the ones now on the terrain, so the same records serve both
// directions. A cell saved at height 10 that now stands at 12 is set to 10 and its record then
// holds 12; the next call puts 12 back.
void TerrainEditorUndoAction::swap()
{
    TerrainEditor* editor = mEditor.getPointer();
    if (!editor || !mSavedStates)
        return;
    bool materialsToo = false;
    for (std::uint32_t i = 0; i < mSavedStates->size(); ++i)
    {
        GridInfo& saved = (*mSavedStates)[i];
        // A block deleted since the stroke has nothing to restore.
        if (!saved.location.block)
            continue;
        GridInfo present;
        // The present state has to be read before the two writes below, or the record would take
        // back the values it has just written and the way back would be lost.
        editor->readGridInfo(saved.location, present);
        editor->writeGridHeight(saved, saved.height);
        editor->writeGridMaterial(saved, saved.material);
        // The edited flag and the chain links belong to the saved record, not to the terrain
        // reading, so they are carried across the overwrite of the whole record.
        const bool edited = saved.materialEdited;
        const std::int32_t next = saved.chainNext;
        const std::int32_t prev = saved.chainPrev;
        saved = present;
        saved.materialEdited = edited;
        saved.chainNext = next;
        saved.chainPrev = prev;
        // One cell with an edited material is enough to make the single flush after the loop cover
        // materials as well as heights.
        materialsToo = materialsToo || edited;
    }
    editor->mIsDirty = true;
    editor->flushGridUpdate(materialsToo);
    editor->rebuildBrush();
}

// Takes ownership of the saved states and passes them on to the undo action. Without a manager
// they are freed on return, and the terrain keeps the edit with no step to take it back.
void TerrainEditor::submitUndo(std::unique_ptr<Selection> selection)
{
    UndoManager* manager = editorUndoManager();
    if (!manager)
    {
        Con::errorLine("TerrainEditor::submitUndo() - EUndoManager not found!");
        return;
    }
    manager->addAction(new TerrainEditorUndoAction(this, std::move(selection)));
    mIsDirty = true;
}

// ---- Material lists -----------------------------------------------------------------------

TerrainMaterialUndoAction::TerrainMaterialUndoAction(const char* description, TerrainEditor* editor,
                                                     TerrainBlock* block)
    : UndoAction(description), mEditor(editor), mBlock(block)
{
    // The whole material list and layer map are copied here, in the constructor, so the action
    // must be created before the change it is meant to undo. A null block or a block without a
    // file leaves both snapshots empty.
    if (TerrainFile* file = block ? block->getFile() : nullptr)
    {
        mMaterialSnapshot = file->mMaterials;
        mLayerSnapshot = file->mLayerMap;
    }
}

// List and layer map are exchanged together because the map's bytes are indices into the list;
// restoring one alone would leave cells pointing at the wrong materials. After the exchange the
// snapshots hold the replaced state, ready for a swap the other way.
void TerrainMaterialUndoAction::swap()
{
    TerrainBlock* block = mBlock.getPointer();
    TerrainFile* file = block ? block->getFile() : nullptr;
    if (!file)
        return;
    std::swap(file->mMaterials, mMaterialSnapshot);
    std::swap(file->mLayerMap, mLayerSnapshot);
    if (TerrainEditor* editor = mEditor.getPointer())
        editor->materialsChanged(block);
}

// Call this before touching the list or the map, since the action takes its snapshot as it is
// constructed.
void TerrainEditor::submitMaterialUndo(const char* description)
{
    UndoManager* manager = editorUndoManager();
    if (!manager)
    {
        Con::errorLine("TerrainEditor::submitMaterialUndo() - EUndoManager not found!");
        return;
    }
    manager->addAction(new TerrainMaterialUndoAction(description, this, clientTerrainOf(nullptr)));
    mIsDirty = true;
}

// Shared end of a material swap and of reorderMaterial: it marks the whole terrain for an update,
// rebuilds the material data and only then tells the script, which therefore sees the finished
// list.
void TerrainEditor::materialsChanged(TerrainBlock* clientBlock)
{
    mIsDirty = true;
    mMaterialUpdatePending = true;
    markAllDirty();
    if (clientBlock)
        refreshMaterialData(clientBlock);
    raiseScriptCallback("onMaterialUndo");
}

bool TerrainEditor::addMaterial(const char* name)
{
    TerrainBlock* block = clientTerrainOf(nullptr);
    if (!block || !block->getFile())
        return false;
    block->addMaterial(String(name ? name : ""));
    mIsDirty = true;
    return true;
}

bool TerrainEditor::updateMaterial(std::int32_t index, const char* name)
{
    TerrainBlock* block = clientTerrainOf(nullptr);
    // The cast turns a negative index into a huge one, -1 into 4294967295, so this one comparison
    // rejects both ends of the range.
    if (!block || std::uint32_t(index) >= block->getMaterialCount())
        return false;
    block->updateMaterial(std::uint32_t(index), String(name ? name : ""));
    mIsDirty = true;
    return true;
}

void TerrainEditor::removeMaterial(std::int32_t index)
{
    TerrainBlock* block = clientTerrainOf(nullptr);
    if (!block || !block->getFile())
        return;
    if (index < 0 || std::uint32_t(index) >= block->getMaterialCount())
    {
        Con::errorLine("TerrainEditor::removeMaterial - index out of range!");
        return;
    }
    // The last material has to stay, because the cells' layer indices need at least one entry to
    // refer to.
    if (block->getMaterialCount() == 1)
    {
        Con::errorLine("TerrainEditor::removeMaterial - cannot remove material, there is only one!");
        return;
    }
    char description[256];
    std::snprintf(description, sizeof(description), "Remove TerrainMaterial %s",
                  materialNameOf(block->getMaterial(std::uint32_t(index))));
    // Recorded while the material is still in the list; after the removal the snapshot would miss
    // it.
    submitMaterialUndo(description);
    // The block renumbers the layer map as well (holes stay holes).
    block->removeMaterial(std::uint32_t(index));
    mIsDirty = true;
    mMaterialUpdatePending = true;
    markAllDirty();
}

void TerrainEditor::reorderMaterial(std::int32_t index, std::int32_t order)
{
    TerrainBlock* block = clientTerrainOf(nullptr);
    TerrainFile* file = block ? block->getFile() : nullptr;
    if (!file)
        return;
    // Unsigned, so that a negative index never reads before the list.
    const std::uint32_t count = file->mMaterials.size();
    if (std::uint32_t(index) >= count || std::uint32_t(order) >= count)
        return;
    // The new order is built on copies, so the file is still unchanged when submitMaterialUndo
    // takes its snapshot below.
    Vector<TerrainMaterial*> materials = file->mMaterials;
    std::vector<std::uint8_t> layers = file->mLayerMap;
    TerrainMaterial* moved = materials[std::uint32_t(index)];
    char description[256];
    std::snprintf(description, sizeof(description), "Reordered %s Material", materialNameOf(moved));
    submitMaterialUndo(description);

    materials.erase(std::uint32_t(index));
    materials.insert(std::uint32_t(order), moved);
    for (std::uint8_t& layer : layers)
    {
        // The hole value is a marker and not an index, so shifting it would turn a hole into a
        // painted cell.
        if (layer == TerrainFile::HoleLayer)
            continue;
        // The same move as erase and insert, applied to one index. With index 1 and order 3, A B C
        // D becomes A C D B: layer 1 becomes 3, 2 becomes 1, 3 becomes 2 and 0 stays. The second
        // test must see the value already lowered by the first, since order counts positions in
        // the list after the erase.
        std::int32_t v = layer;
        if (v == index)
            v = order;
        else
        {
            if (v > index)
                --v;
            if (v >= order)
                ++v;
        }
        layer = std::uint8_t(v);
    }
    file->mMaterials = materials;
    file->mLayerMap = layers;
    materialsChanged(block);
}

std::int32_t TerrainEditor::getMaterialCount() const
{
    TerrainBlock* block = clientTerrainOf(nullptr);
    return block ? std::int32_t(block->getMaterialCount()) : 0;
}

// Names are compared without regard to case and the first match wins; -1 stands for no match, no
// terrain or a null name.
std::int32_t TerrainEditor::getMaterialIndex(const char* name) const
{
    TerrainBlock* block = clientTerrainOf(nullptr);
    if (!block || !name)
        return -1;
    for (std::uint32_t i = 0; i < block->getMaterialCount(); ++i)
        if (strcasecmp(materialNameOf(block->getMaterial(i)), name) == 0)
            return std::int32_t(i);
    return -1;
}

void TerrainEditor::autoMaterialLayer(float minHeight, float maxHeight, float minSlope, float maxSlope,
                                      float coverage)
{
    TerrainBlock* block = mActiveTerrain.getPointer();
    if (!block || !block->getFile() || mPaintIndex == -1)
        return;
    auto selection = std::make_unique<Selection>();
    const std::uint32_t n = block->getFile()->getSize();
    const float sq = block->getSquareSize();
    const Point3F origin = block->getTransform().getPosition();
    const float pi = 3.1415927f;
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x)
        {
            GridLocation location;
            location.x = std::int32_t(x);
            location.y = std::int32_t(y);
            location.block = block;
            GridInfo info;
            readGridInfo(location, info);
            // Cells that already carry the paint material are left out, so they take no room in
            // the undo step.
            if (info.material == std::uint8_t(mPaintIndex))
                continue;
            // The remainder is at most 100, so a coverage of 100 skips no cell, while 50 lets
            // through about half of them at random. Two runs with the same limits can therefore
            // paint different cells.
            if (float(globalRandom.nextInt() % 101) > coverage)
                continue;
            Point3F world(float(x) * sq + origin.x, float(y) * sq + origin.y, info.height + origin.z);
            // The height limits are compared while the point still has the block's origin added;
            // only afterwards is it transformed for the normal lookup.
            if (world.z < minHeight || world.z > maxHeight)
                continue;
            block->getWorldTransform().mulP(world);
            Point3F normal;
            if (!block->getNormal(Point2F(world.x, world.y), normal, true))
                continue;
            // The sine of 90 minus the slope is the upward part of a unit normal at that slope.
            // For a minSlope of 30 the bound is sin(60), about 0.866, and a larger normal.z means
            // flatter ground, which is skipped. A minSlope of 0 sets no bound.
            if (minSlope > 0.0f && normal.z > std::sin((90.0f - minSlope) * pi / 180.0f))
                continue;
            // The mirror case: a maxSlope of 60 gives sin(30), which is 0.5, and a smaller
            // normal.z means steeper ground.
            if (maxSlope < 90.0f && normal.z < std::sin((90.0f - maxSlope) * pi / 180.0f))
                continue;
            info.materialEdited = true;
            // Added before the new material is assigned, so the undo step holds the old one.
            selection->add(info);
            info.material = std::uint8_t(mPaintIndex);
            writeGridHeight(info, info.height);
            writeGridMaterial(info, info.material);
        }
    // A pass that painted nothing leaves no empty step in the undo history.
    if (!selection->empty())
        submitUndo(std::move(selection));
    mMaterialUpdatePending = true;
}

// ---- Whole-terrain smoothing --------------------------------------------------------------

namespace
{
constexpr const char* kTerrainSmoothDoc = "@brief Smooths a whole terrain block as one undoable step.\n\n@internal";
} // namespace

ConcreteClassRep<TerrainSmoothAction> TerrainSmoothAction::sClassRep("TerrainSmoothAction",
                                                                     "TypeTerrainSmoothAction",
                                                                     &UndoAction::sClassRep, "", kTerrainSmoothDoc);

const EngineTypeInfo* TerrainSmoothAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TerrainSmoothAction, _Private::_ConcreteClassBase<TerrainSmoothAction>>>
        sType("TerrainSmoothAction", &EngineExportScope::root(), kTerrainSmoothDoc,
              UndoAction::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(TerrainSmoothAction);
ENGINE_EXPORT_STATIC_GET_TYPE(TerrainSmoothAction);

TerrainSmoothAction::TerrainSmoothAction() : UndoAction("Terrain Smoothing") {}

// Stores the block's id and the settings, then does the first pass through redo(), so a first run
// and a later redo take the same path.
void TerrainSmoothAction::smooth(const char* object, float factor, std::int32_t steps)
{
    auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObject(object ? object : ""));
    if (!block)
        return;
    mTerrainId = block->getId();
    mFactor = factor;
    // Clamped while still signed: 0 or -5 becomes 1 and 40 becomes 13. After a cast to unsigned, a
    // negative count would have ended up at the upper limit instead.
    mSteps = std::uint32_t(std::clamp(steps, 1, 13));
    redo();
}

void TerrainSmoothAction::redo()
{
    auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObjectById(mTerrainId));
    TerrainFile* file = block ? block->getFile() : nullptr;
    if (!file)
        return;
    // Heights are captured again on each redo, right before the smoothing overwrites them, so undo
    // returns to the state this very pass started from.
    mSavedHeights = file->mHeightMap;
    file->smooth(mFactor, mSteps);
    block->updateGrid(Point2I(0, 0), Point2I(INT_MAX, INT_MAX), true);
}

void TerrainSmoothAction::undo()
{
    auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObjectById(mTerrainId));
    TerrainFile* file = block ? block->getFile() : nullptr;
    // Heights saved from a map of another size do not fit the present one, so in that case the
    // terrain is left as it is.
    if (!file || mSavedHeights.size() != file->mHeightMap.size())
        return;
    file->mHeightMap = mSavedHeights;
    block->updateGrid(Point2I(0, 0), Point2I(INT_MAX, INT_MAX), true);
}

ConsoleMethod(TerrainSmoothAction, smooth, void, 5, 5, "( TerrainBlock obj, F32 factor, U32 steps )")
{
    // The script's own arguments begin at argv[2]; the two entries before them are the method name
    // and the object.
    if (auto* self = dynamic_cast<TerrainSmoothAction*>(object))
        self->smooth(argv[2].getText(), argv[3].getFloat(), std::int32_t(argv[4].getInt()));
}
