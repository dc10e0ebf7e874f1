// The terrain editor's data, its attachment to terrain blocks, grid access,
// the pushing of changes to the blocks and its setters.
#include "gui/worldeditor/terraineditor/terrainEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "gui/worldeditor/terraineditor/terrainActions.h"
#include "math/mathTypes.h"
#include "scene/sceneContainer.h"
#include "terrain/terrData.h"

namespace
{
constexpr const char* kTerrainEditorDoc = "@brief The base Terrain Editor tool\n\nEditor use only.\n\n@internal";
// Seven weights in even steps of one sixth, from full effect at the centre down to 0 at the rim.
constexpr const char* kDefaultFilter = "1.000000 0.833333 0.666667 0.500000 0.333333 0.166667 0.000000";
} // namespace

std::int32_t TypeTerrainEditorRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TerrainEditor> gTypeTerrainEditorRef(&TypeTerrainEditorRef, "TypeTerrainEditorRef");
} // namespace

ConcreteClassRep<TerrainEditor> TerrainEditor::sClassRep("TerrainEditor", "TypeTerrainEditor", &EditTSCtrl::sClassRep,
                                                         "Gui Editor", kTerrainEditorDoc);

const EngineTypeInfo* TerrainEditor::staticGetType()
{
    // Built on the first call, which also fetches the parent's type info, so this does not depend
    // on the order in which statics of different source files are initialised.
    static EngineAPI::Lasting<EngineClassTypeInfo<TerrainEditor, _Private::_ConcreteClassBase<TerrainEditor>>>
        sType("TerrainEditor", &EngineExportScope::root(), kTerrainEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(TerrainEditor);
ENGINE_EXPORT_STATIC_GET_TYPE(TerrainEditor);

void TerrainEditor::registerFields()
{
    using C = TerrainEditor;
    beginFieldGroup("Misc");
    addTypedField("isDirty", TypeBool, fieldOffset(&C::mIsDirty), nullptr);
    addTypedField("isMissionDirty", TypeBool, fieldOffset(&C::mIsMissionDirty), nullptr);
    addTypedField("renderBorder", TypeBool, fieldOffset(&C::mRenderBorder), nullptr);
    addTypedField("borderHeight", TypeF32, fieldOffset(&C::mBorderHeight), nullptr);
    addTypedField("borderFillColor", TypeColorI, fieldOffset(&C::mBorderFillColor), nullptr);
    addTypedField("borderFrameColor", TypeColorI, fieldOffset(&C::mBorderFrameColor), nullptr);
    addTypedField("borderLineMode", TypeBool, fieldOffset(&C::mBorderLineMode), nullptr);
    addTypedField("selectionHidden", TypeBool, fieldOffset(&C::mSelectionHidden), nullptr);
    addTypedField("renderVertexSelection", TypeBool, fieldOffset(&C::mRenderVertexSelection), nullptr);
    addTypedField("renderSolidBrush", TypeBool, fieldOffset(&C::mRenderSolidBrush), nullptr);
    addTypedField("processUsesBrush", TypeBool, fieldOffset(&C::mProcessUsesBrush), nullptr);
    // setBrushSize reads this limit at the moment it is called; lowering the field does not by
    // itself shrink the brush in use.
    addTypedField("maxBrushSize", TypePoint2I, fieldOffset(&C::mMaxBrushSize), nullptr);
    addTypedField("adjustHeightVal", TypeF32, fieldOffset(&C::mAdjustHeightVal), nullptr);
    addTypedField("setHeightVal", TypeF32, fieldOffset(&C::mSetHeightVal), nullptr);
    addTypedField("scaleVal", TypeF32, fieldOffset(&C::mScaleVal), nullptr);
    addTypedField("smoothFactor", TypeF32, fieldOffset(&C::mSmoothFactor), nullptr);
    addTypedField("noiseFactor", TypeF32, fieldOffset(&C::mNoiseFactor), nullptr);
    addTypedField("materialGroup", TypeS32, fieldOffset(&C::mMaterialGroup), nullptr);
    addTypedField("softSelectRadius", TypeF32, fieldOffset(&C::mSoftSelectRadius), nullptr);
    addTypedField("softSelectFilter", TypeString, fieldOffset(&C::mSoftSelectFilter), nullptr);
    addTypedField("softSelectDefaultFilter", TypeString, fieldOffset(&C::mSoftSelectDefaultFilter), nullptr);
    addTypedField("adjustHeightMouseScale", TypeF32, fieldOffset(&C::mAdjustHeightMouseScale), nullptr);
    addTypedField("paintIndex", TypeS32, fieldOffset(&C::mPaintIndex), nullptr);
    endFieldGroup("Misc");
    Parent::registerFields();
}

TerrainEditor::TerrainEditor()
{
    mSoftSelectFilter = StringTable::get().insert(kDefaultFilter);
    mSoftSelectDefaultFilter = mSoftSelectFilter;
    mBrush = std::make_unique<BoxBrush>(this);
    mActions = makeTerrainActions(this);
    // A borrowed pointer into mActions: the list must not be empty here, and the action must stay
    // in it for as long as it is current.
    mCurrentAction = mActions.front().get();
    mActionUsesBrush = mCurrentAction->usesBrush();
}

// Defaulted here, where terrainActions.h is included, because destroying the owned actions needs
// their complete type.
TerrainEditor::~TerrainEditor() = default;

// ---- Attachment ---------------------------------------------------------------------

void TerrainEditor::attach(const char* name)
{
    // The cast gives null both for a missing object and for one that is not a SimSet, so the test
    // below covers the two cases.
    auto* group = dynamic_cast<SimSet*>(Sim::lookupObject("MissionGroup"));
    if (!group)
    {
        Con::errorLine("TerrainEditor::attach: no mission group found");
        return;
    }
    std::vector<TerrainBlock*> candidates;
    // No name means every terrain block in the tree under the mission group; a name is looked up
    // directly, without checking that the block belongs to that group.
    if (!name || !*name)
    {
        for (SimSetTreeIterator it(group); !it.atEnd(); ++it)
            if (auto* block = dynamic_cast<TerrainBlock*>(*it))
                candidates.push_back(block);
    }
    else
    {
        auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObject(name));
        if (!block)
        {
            Con::errorLine("TerrainEditor::attach: failed to attach to object '%s'", name);
            return;
        }
        candidates.push_back(block);
    }
    for (TerrainBlock* block : candidates)
    {
        // The editor holds server blocks and reaches their client twins through clientTerrainOf. A
        // client block is skipped, and the remaining candidates are still attached.
        if (block->isClientObject())
        {
            Con::errorLine("TerrainEditor::attach: cannot attach to client TerrainBlock");
            continue;
        }
        // Set before the duplicate test, so attaching a known block again makes it the active one.
        // With several candidates the last accepted block ends up active.
        mActiveTerrain = block;
        const bool known = std::any_of(mTerrainBlocks.begin(), mTerrainBlocks.end(),
                                       [block](const SimObjectPtr<TerrainBlock>& held)
                                       { return held.getPointer() == block; });
        if (!known)
            mTerrainBlocks.emplace_back(block);
    }
}

// Returns a snapshot of raw pointers, leaving out entries whose object is gone. Use it at once
// rather than keep it, since the pointers do not follow later deletions.
std::vector<TerrainBlock*> TerrainEditor::attachedBlocks() const
{
    std::vector<TerrainBlock*> blocks;
    for (const SimObjectPtr<TerrainBlock>& held : mTerrainBlocks)
        if (TerrainBlock* block = held.getPointer())
            blocks.push_back(block);
    return blocks;
}

// Casts the same 1000 unit vertical segment against each attached block and keeps the nearest hit.
// From z = 300, a surface at 100 gives t = 0.2 and one at 250 gives t = 0.05, so the second block
// wins. Returns null when nothing is hit.
TerrainBlock* TerrainEditor::terrainBelowPoint(float x, float y, float z) const
{
    TerrainBlock* best = nullptr;
    // The comparison is strict, so a hit exactly at the segment's far end does not count.
    float bestT = 1.0f;
    for (TerrainBlock* block : attachedBlocks())
    {
        Point3F start(x, y, z);
        Point3F end(x, y, z - 1000.0f);
        // castRayI gets the segment in the block's own space. The fraction t is unaffected by that
        // change of space, which keeps hits on different blocks comparable.
        block->getWorldTransform().mulP(start);
        block->getWorldTransform().mulP(end);
        RayHitInfo hit;
        if (block->castRayI(start, end, &hit, false) && hit.t < bestT)
        {
            bestT = hit.t;
            best = block;
        }
    }
    return best;
}

// Null stands for the active terrain. The result is null when there is no active terrain or the
// block has no client twin, so callers must test it.
TerrainBlock* TerrainEditor::clientTerrainOf(TerrainBlock* block) const
{
    if (!block)
        block = mActiveTerrain.getPointer();
    if (!block)
        return nullptr;
    return dynamic_cast<TerrainBlock*>(block->getClientObject());
}

// ---- Grid access ---------------------------------------------------------------------

bool TerrainEditor::isGridLocationValid(const GridLocation& location) const
{
    TerrainBlock* block = location.block;
    if (!block || !block->getFile())
        return false;
    const std::int32_t n = std::int32_t(block->getFile()->getSize());
    std::int32_t x = location.x;
    std::int32_t y = location.y;
    // Heights belong to vertices and materials to cells, so a paint position on the far edge
    // counts as the last cell. With n = 256, x = 256 is accepted while painting and refused
    // otherwise; 257 and -1 are refused in both modes. Only the local copies are pulled in, the
    // caller's location keeps its value.
    if (isPainting())
    {
        if (x == n)
            x = n - 1;
        if (y == n)
            y = n - 1;
    }
    return x >= 0 && x < n && y >= 0 && y < n;
}

float TerrainEditor::gridHeight(const GridLocation& location) const
{
    TerrainBlock* block = location.block;
    if (!block || !block->getFile())
        return 0.0f;
    // Samples are stored in steps of 1/32 unit: 3200 reads as 100.0. writeGridHeight applies the
    // inverse factor.
    return float(block->getFile()->getHeight(std::uint32_t(location.x), std::uint32_t(location.y))) * 0.03125f;
}

std::uint8_t TerrainEditor::gridMaterial(const GridLocation& location) const
{
    TerrainBlock* block = location.block;
    // 0 is also an ordinary layer index, so the result alone does not tell a missing block from a
    // painted cell; isGridLocationValid does.
    if (!block || !block->getFile())
        return 0;
    return block->getFile()->getLayerIndex(std::uint32_t(location.x), std::uint32_t(location.y));
}

// Fills the record before judging the location, so out is changed even when the result is false.
// The start height, the edit flag and the chain links are left as the caller had them.
bool TerrainEditor::readGridInfo(const GridLocation& location, GridInfo& out) const
{
    out.location = location;
    out.material = gridMaterial(location);
    out.height = gridHeight(location);
    out.weight = 1.0f;
    out.primary = true;
    return isGridLocationValid(location);
}

// Both corners are inclusive, and the rectangle carries no block: one rectangle in grid
// coordinates serves all attached terrains.
void TerrainEditor::growDirty(std::int32_t x, std::int32_t y)
{
    mDirtyMin.x = std::min(mDirtyMin.x, x);
    mDirtyMin.y = std::min(mDirtyMin.y, y);
    mDirtyMax.x = std::max(mDirtyMax.x, x);
    mDirtyMax.y = std::max(mDirtyMax.y, y);
}

void TerrainEditor::resetDirty()
{
    // An inverted rectangle means empty. The first growDirty then sets both corners to its point:
    // (5, 7) gives min (5, 7) and max (5, 7). Starting the maximum at 0 is enough because grid
    // coordinates are not negative.
    mDirtyMin.set(INT_MAX, INT_MAX);
    mDirtyMax.set(0, 0);
}

void TerrainEditor::writeGridHeight(const GridInfo& info, float height)
{
    TerrainBlock* block = info.location.block;
    if (!block || !block->getFile())
        return;
    // Only widens the rectangle. Unlike a hole change in writeGridMaterial it does not set
    // mGridUpdatePending, so the caller has to request the flush.
    growDirty(info.location.x, info.location.y);
    // Outside [0, 2047.96875] the 16-bit sample would wrap; NaN counts as 0.
    double clamped = std::isnan(height) ? 0.0 : std::clamp(double(height), 0.0, double(kMaxGridHeight));
    // Rounds to the nearest step: 10.02 * 32 + 0.5 = 321.14 becomes 321, read back as 10.03125.
    // The top height gives 65535.5, which truncates to 65535 and still fits 16 bits.
    const auto sample = std::uint16_t(std::int32_t(clamped * 32.0 + 0.5));
    block->getFile()->setHeight(std::uint32_t(info.location.x), std::uint32_t(info.location.y), sample);
}

void TerrainEditor::writeGridMaterial(const GridInfo& info, std::uint8_t material)
{
    TerrainBlock* block = info.location.block;
    if (!block || !block->getFile())
        return;
    // Has to be read before the new layer is stored, or the comparison below would find no change.
    const std::uint8_t old = gridMaterial(info.location);
    // Opening or closing a hole changes the surface itself and so needs a grid update. A swap
    // between ordinary layers, such as 2 to 3, marks nothing here.
    if ((old == TerrainFile::HoleLayer) != (material == TerrainFile::HoleLayer))
    {
        growDirty(info.location.x, info.location.y);
        mGridUpdatePending = true;
    }
    block->getFile()->setLayerIndex(std::uint32_t(info.location.x), std::uint32_t(info.location.y), material);
}

void TerrainEditor::writeGridInfo(const GridInfo& info)
{
    writeGridHeight(info, info.height);
    writeGridMaterial(info, info.material);
}

// Uses only the position of the block's transform, not rotation or scale. With squares of 2 units
// and an origin at x = -512, column 10 lies at -492. With a block set, out is filled even when the
// result is false.
bool TerrainEditor::gridPointToWorld(const GridLocation& location, Point3F& out) const
{
    TerrainBlock* block = location.block;
    if (!block)
        return false;
    const Point3F origin = block->getTransform().getPosition();
    const float sq = block->getSquareSize();
    out.set(float(location.x) * sq + origin.x, float(location.y) * sq + origin.y, gridHeight(location) + origin.z);
    return isGridLocationValid(location);
}

void TerrainEditor::worldPointToGrid(const Point3F& point, GridLocation& location) const
{
    // A block already set by the caller is kept and only x and y are computed. Otherwise the
    // terrain below the point is searched, and if there is none the location stays without a
    // block, which callers can test.
    if (!location.block)
    {
        // The small lift lets a point lying right on the surface still hit it from above.
        location.block = terrainBelowPoint(point.x, point.y, point.z + 0.05f);
        if (!location.block)
            return;
    }
    const Point2I grid = location.block->getGridPos(point);
    location.x = grid.x;
    location.y = grid.y;
}

// Gathers the vertex at the location and its counterparts in the other attached blocks, so an edit
// can be applied across overlapping or adjoining terrains. The location's own record, when valid,
// comes first.
void TerrainEditor::collectGridInfos(const GridLocation& location, Vector<GridInfo>& out) const
{
    GridInfo first;
    const bool own = readGridInfo(location, first);
    if (own)
        out.push_back(first);
    Point3F world;
    gridPointToWorld(location, world);
    for (TerrainBlock* block : attachedBlocks())
    {
        if (own && block == location.block.getPointer())
            continue;
        GridLocation there;
        // Naming the block up front makes worldPointToGrid convert into this block instead of
        // searching for the terrain below.
        there.block = block;
        worldPointToGrid(world, there);
        GridInfo info;
        if (!readGridInfo(there, info))
            continue;
        // Keeps terrains stacked at different levels apart. With the own vertex at height 50, a
        // counterpart at 53.5 is taken and one at 55 is dropped. Without a valid own record there
        // is no height to compare against, and all valid counterparts are taken.
        if (own)
        {
            Point3F twin;
            gridPointToWorld(there, twin);
            if (std::fabs(twin.z - world.z) > 4.0f)
                continue;
        }
        out.push_back(info);
    }
}

TerrainBlock* TerrainEditor::pickTerrainUnderMouse(const Editor3DMouseEvent& event, Point3F& point) const
{
    if (attachedBlocks().empty())
        return nullptr;
    // During a paint stroke the ray meets a fixed plane instead of the terrain. For the plane z =
    // 100 (normal 0, 0, 1 and d = -100), a ray from z = 150 with vec.z = -0.5 gives t = -(150 -
    // 100) / -0.5 = 100.
    if (mStrokeActive && isPainting())
    {
        TerrainBlock* active = mActiveTerrain.getPointer();
        if (!active)
            return nullptr;
        const Point3F normal(mMousePlane.x, mMousePlane.y, mMousePlane.z);
        const float den = mDot(normal, event.vec);
        // A ray nearly parallel to the plane has no usable intersection, and the division below
        // would blow up.
        if (std::fabs(den) < 1e-6f)
            return nullptr;
        const float t = -(mDot(normal, event.pos) + mMousePlane.d) / den;
        point = event.pos + event.vec * t;
        return active;
    }
    RayHitInfo hit;
    const Point3F end = event.pos + event.vec * 10000.0f;
    if (!gServerContainer.castRay(event.pos, end, TerrainObjectType, &hit))
        return nullptr;
    auto* block = dynamic_cast<TerrainBlock*>(hit.object);
    // The point is written only for a terrain hit; otherwise the caller's value stays as it was.
    if (block)
        point = hit.point;
    return block;
}

// ---- Pushing changes ------------------------------------------------------------------

void TerrainEditor::flushGridUpdate(bool materialsToo)
{
    if (isDirtyRectEmpty())
        return;
    // Every attached block and its client twin get the same rectangle, whichever of them was
    // edited. It can therefore be reset only after the loop.
    for (const SimObjectPtr<TerrainBlock>& held : mTerrainBlocks)
    {
        TerrainBlock* block = held.getPointer();
        if (!block)
            continue;
        TerrainBlock* client = clientTerrainOf(block);
        if (materialsToo && client)
            client->updateGridMaterials(mDirtyMin, mDirtyMax);
        block->updateGrid(mDirtyMin, mDirtyMax, false);
        if (client)
            client->updateGrid(mDirtyMin, mDirtyMax, false);
    }
    resetDirty();
    mGridUpdatePending = false;
}

void TerrainEditor::markAllDirty()
{
    // No block size is consulted, so the rectangle covers any terrain, and the update calls
    // receive INT_MAX as their far corner.
    mDirtyMin.set(0, 0);
    mDirtyMax.set(INT_MAX, INT_MAX);
}

void TerrainEditor::beforeRender()
{
    // A grid flush takes pending materials along. mMaterialUpdatePending then stays set until the
    // next call, which finds the rectangle empty, skips the update and clears the flag.
    if (mGridUpdatePending)
        flushGridUpdate(mMaterialUpdatePending);
    else if (mMaterialUpdatePending)
    {
        // Null selects the active terrain: a change of materials alone goes to that block's client
        // twin and not to the other attached blocks.
        TerrainBlock* client = clientTerrainOf(nullptr);
        if (mActiveTerrain && client && !isDirtyRectEmpty())
            client->updateGridMaterials(mDirtyMin, mDirtyMax);
        resetDirty();
        mMaterialUpdatePending = false;
    }
    Parent::beforeRender();
}

// ---- Brush -------------------------------------------------------------------------------

void TerrainEditor::rebuildBrush()
{
    // Without a block the brush has no place on a terrain to sample, so its records are left as
    // they are.
    if (mBrush->location().block)
        mBrush->rebuild();
}

void TerrainEditor::setBrushSize(std::int32_t w, std::int32_t h)
{
    // The lower bound is applied last and wins, so the size is at least 1 even if the limit is 0.
    // With a limit of 40, 100 becomes 40 and -3 becomes 1.
    w = std::max(std::min(w, mMaxBrushSize.x), 1);
    h = std::max(std::min(h, mMaxBrushSize.y), 1);
    if (w == mBrushSize.x && h == mBrushSize.y)
        return;
    mBrushSize.set(w, h);
    mBrushChanged = true;
    // The brush keeps its own copy of the size, which must be replaced before the rebuild reads
    // it.
    mBrush->setSize(mBrushSize);
    rebuildBrush();
}

bool TerrainEditor::isPainting() const
{
    // The action's name decides the mode, and with it the accepted grid range, the pressure in use
    // and the way the mouse is picked. Renaming that action would silently switch all three off.
    return mCurrentAction && std::strcmp(mCurrentAction->name(), "paintMaterial") == 0;
}

float TerrainEditor::getBrushPressure() const
{
    return isPainting() ? mPaintPressure : mHeightPressure;
}

void TerrainEditor::setBrushPressure(float pressure)
{
    pressure = std::clamp(pressure, 0.01f, 1.0f);
    // Painting and height editing remember separate pressures. The reference makes the comparison
    // and the store below use the same one.
    float& stored = isPainting() ? mPaintPressure : mHeightPressure;
    if (pressure == stored)
        return;
    stored = pressure;
    mBrushChanged = true;
    rebuildBrush();
}

void TerrainEditor::setBrushSoftness(float softness)
{
    // One softness serves both modes, unlike the pressure. Clamping before the comparison means
    // that repeated values beyond the range do not trigger rebuilds.
    softness = std::clamp(softness, 0.01f, 1.0f);
    if (softness == mBrushSoftness)
        return;
    mBrushSoftness = softness;
    mBrushChanged = true;
    rebuildBrush();
}

void TerrainEditor::setBrushType(const char* name)
{
    if (!name || std::strcmp(mBrush->typeName(), name) == 0)
        return;
    // Assigning destroys the old brush, so pointers and references to it or its records must not
    // be kept across this call. An unknown name leaves the current brush in place.
    if (strcasecmp(name, "box") == 0)
        mBrush = std::make_unique<BoxBrush>(this);
    else if (strcasecmp(name, "ellipse") == 0)
        mBrush = std::make_unique<EllipseBrush>(this);
    else if (strcasecmp(name, "selection") == 0)
        mBrush = std::make_unique<SelectionBrush>(this);
    else
        return;
    mBrushChanged = true;
}

// ---- Actions -------------------------------------------------------------------------------

const char* TerrainEditor::getActionName(std::int32_t index) const
{
    // The cast folds the negative case into the same test: -1 becomes 4294967295, which is beyond
    // the list.
    if (std::uint32_t(index) >= mActions.size())
        return "";
    return mActions[std::uint32_t(index)]->name();
}

TerrainAction* TerrainEditor::findAction(const char* name) const
{
    if (!name)
        return nullptr;
    for (const std::unique_ptr<TerrainAction>& action : mActions)
        if (strcasecmp(action->name(), name) == 0)
            return action.get();
    return nullptr;
}

const char* TerrainEditor::getCurrentActionName() const
{
    return mCurrentAction ? mCurrentAction->name() : "";
}

void TerrainEditor::setAction(const char* name)
{
    TerrainAction* action = findAction(name);
    if (!action)
        return;
    mCurrentAction = action;
    // A cached copy of the action's answer, which has to change together with mCurrentAction.
    mActionUsesBrush = action->usesBrush();
}

void TerrainEditor::resetSelWeights(bool clear)
{
    // Without clear, all records stay but lose their primary mark, so a later call with clear set
    // would find none to keep and empty the selection.
    if (!clear)
    {
        for (std::uint32_t i = 0; i < mDefaultSelection.size(); ++i)
        {
            mDefaultSelection[i].weight = 1.0f;
            mDefaultSelection[i].primary = false;
        }
        return;
    }
    // Survivors go through a temporary because removing in place moves the last record into the
    // hole, which would upset a walk by index. Adding them back in order also restores the lookup
    // by position.
    Selection kept;
    for (std::uint32_t i = 0; i < mDefaultSelection.size(); ++i)
        if (mDefaultSelection[i].primary)
        {
            GridInfo info = mDefaultSelection[i];
            info.weight = 1.0f;
            kept.add(info);
        }
    mDefaultSelection.clear();
    for (std::uint32_t i = 0; i < kept.size(); ++i)
        mDefaultSelection.add(kept[i]);
}

void TerrainEditor::setSlopeMinAngle(float degrees)
{
    // The current maximum is the ceiling: with a range of 0 to 30, asking for 40 gives 30. To move
    // the range up, set the maximum first.
    mSlopeMinAngle = std::min(std::max(degrees, 0.0f), mSlopeMaxAngle);
}

void TerrainEditor::setSlopeMaxAngle(float degrees)
{
    // The mirror case: with a minimum of 20, asking for 10 gives 20, so move the range down by
    // setting the minimum first.
    mSlopeMaxAngle = std::max(std::min(degrees, 90.0f), mSlopeMinAngle);
}
