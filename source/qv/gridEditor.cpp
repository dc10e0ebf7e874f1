// The grid editor's class record, its tile selection and the mouse
// selection of tiles.
#include "qv/gridEditor.h"

#include <algorithm>
#include <cstddef>

#include "collision/rayHitInfo.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/virtualShapes.h"
#include "platform/dialogs/platformMessageBox.h"

namespace
{
// Gives the tile editor its engine class record and turns 3D mouse clicks into a set of selected
// map tiles. Opening the editor sizes the selection to the map and closing it frees the flags; in
// between, on3DMouseDown casts a ray, picks a tile and changes the selection according to Ctrl and
// Shift. After a click that meets the terrain, updateInfoTexts writes the result into the GUI's
// text controls through script. The flags lie in one flat array indexed by x * height + y, while
// the start of a Shift range is kept outside the editor in gClickRange.
constexpr const char* kGridEditorDoc = "@brief The map editor's tool for the tiles of the game map.\n\n";

/// The range state of Shift-clicks, shared by every editor of the process.
struct ClickRange
{
    // Both at -1 mean that no tile was clicked yet. A Shift-click then selects nothing, but its
    // tile becomes the start of the next range.
    TilePoint lastClicked{-1, -1};
    // Tells a Shift-click whether to add or remove its rectangle: it follows the last plain or
    // Ctrl-click, and is false only after a Ctrl-click that deselected a tile.
    bool lastAdded = true;
};
ClickRange gClickRange;
} // namespace

std::int32_t TypeGridEditorRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GridEditor> gTypeGridEditorRef(&TypeGridEditorRef, "TypeGridEditorRef");
} // namespace

ConcreteClassRep<GridEditor> GridEditor::sClassRep("GridEditor", "TypeGridEditor", &EditTSCtrl::sClassRep,
                                                   "Gui Editor", kGridEditorDoc);

const EngineTypeInfo* GridEditor::staticGetType()
{
    // Built on the first call, so the parent's type, fetched as an argument here, exists before it
    // whatever the order of static initialization.
    static EngineAPI::Lasting<EngineClassTypeInfo<GridEditor, _Private::_ConcreteClassBase<GridEditor>>>
        sType("GridEditor", &EngineExportScope::root(), kGridEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

void GridEditor::registerFields()
{
    Parent::registerFields();
    addTypedField("isDirty", TypeBool, fieldOffset(&GridEditor::mModified), nullptr);
}

GridEditor* GridEditor::find()
{
    return dynamic_cast<GridEditor*>(Sim::lookupObject(ControlName));
}

void GridEditor::resetClickRange()
{
    gClickRange = ClickRange();
}

GridEditor::GridEditor()
{
    // An id forced for the editor (an undo making it again) is the editor's:
    // the selection, registered first, must not take it.
    SimObjectId forced = 0;
    const bool hasForced = Sim::takeForcedId(forced);
    (void)mSelection.addToSim();
    // The id goes back for the editor's own registration. If 1500 was forced, the selection gets
    // an ordinary id and the editor still becomes 1500.
    if (hasForced)
        Sim::setForcedId(forced);
}

GridEditor::~GridEditor() = default;

// ---- Selection ---------------------------------------------------------------------

GridSelection::GridSelection(const GridEditor* owner) : mOwner(owner)
{
    // The selection's memory is its editor's: a script deleting it by its
    // id takes it out of the simulation, and this hold keeps the memory
    // from being freed under the editor.
    holdForCall();
}

GridSelection::~GridSelection()
{
    // A script may have deleted the selection by its id already, so it is removed only while it is
    // still registered.
    if (isProperlyAdded())
        removeFromSim();
}

void GridSelection::allocate(std::int32_t width, std::int32_t height)
{
    // Released first, so that a refused size such as 0 x 50 leaves no old flags behind and both
    // dimensions at -1.
    release();
    if (width <= 0 || height <= 0)
        return;
    mWidth = width;
    mHeight = height;
    // The factors are widened before the multiplication, which keeps a large product from
    // overflowing int. A 4 x 3 map gets 12 flags.
    mSelected.assign(std::size_t(width) * std::size_t(height), false);
}

void GridSelection::init()
{
    if (isAllocated())
        CIO::warning("GridEditor::GridSelection::init() - mTilesGrid is already allocated.");
    // Without a map the size is 0 x 0, which allocate refuses, so the selection stays unallocated.
    allocate(gGameMap ? gGameMap->getWidth() : 0, gGameMap ? gGameMap->getHeight() : 0);
}

bool GridSelection::isSelected(std::int32_t x, std::int32_t y) const
{
    // The bounds test must come first, since the vector's index is not checked. With a height of
    // 10, tile (3, 4) is flag 34. An unallocated selection has no tile in bounds and answers
    // false.
    return isInBounds(x, y) && mSelected[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)];
}

void GridSelection::setSelected(std::int32_t x, std::int32_t y, bool on)
{
    if (isInBounds(x, y))
        mSelected[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)] = on;
}

bool GridSelection::checkBounds(std::int32_t x, std::int32_t y, const char* caller) const
{
    if (isInBounds(x, y))
        return true;
    CIO::warning("%s - out of bounds!", caller);
    return false;
}

bool GridSelection::tileInSet(std::int32_t x, std::int32_t y) const
{
    return checkBounds(x, y, "GridEditor::GridSelection::tileInSet") && isSelected(x, y);
}

void GridSelection::addTile(std::int32_t x, std::int32_t y)
{
    if (checkBounds(x, y, "GridEditor::GridSelection::addTile"))
        setSelected(x, y, true);
}

void GridSelection::removeTile(std::int32_t x, std::int32_t y)
{
    if (checkBounds(x, y, "GridEditor::GridSelection::removeTile"))
        setSelected(x, y, false);
}

void GridSelection::clear()
{
    // Refilled at its present size; emptying the vector would make isAllocated false while the
    // width and height still stood.
    mSelected.assign(mSelected.size(), false);
}

std::int32_t GridSelection::getCount() const
{
    std::int32_t count = 0;
    for (const bool selected : mSelected)
        count += selected ? 1 : 0;
    return count;
}

void GridSelection::updateInfoTexts() const
{
    const std::int32_t floor = mOwner ? mOwner->getCurrentFloor() : 0;
    float sum = 0.0f;
    std::int32_t count = 0;
    TilePoint last;
    // The walk order decides which tile counts as the last: the highest x, then the highest y. Of
    // (2, 9) and (5, 1) it is (5, 1).
    for (std::int32_t x = 0; x < mWidth; ++x)
        for (std::int32_t y = 0; y < mHeight; ++y)
            if (isSelected(x, y))
            {
                sum += gGameMap ? gGameMap->getFloorHeight(x, y, floor) : 0.0f;
                ++count;
                last = {x, y};
            }
    // The count is tested to avoid a division by zero. Heights 1.0 and 2.0 show as 1.500000.
    Con::evaluateFormatted("ME_avg_height.setText(\"%f\");", count > 0 ? double(sum / float(count)) : 0.0);
    if (count == 0 || !gGameMap)
    {
        Con::evaluateText("ME_coord.setText(\" \");");
        Con::evaluateText("ME_tile_worldX.setText(\" \");");
        Con::evaluateText("ME_tile_worldY.setText(\" \");");
        return;
    }
    Con::evaluateFormatted("ME_coord.setText(\"%d,%d\");", last.x, last.y);
    // The world origin lies in the middle of the map, and the half added gives the tile's centre.
    // On a map 100 wide, tile 0 shows -49.5 and tile 50 shows 0.5.
    Con::evaluateFormatted("ME_tile_worldX.setText(\"%f\");",
                           double(last.x - gGameMap->getWidth() / 2) + 0.5);
    Con::evaluateFormatted("ME_tile_worldY.setText(\"%f\");",
                           double(last.y - gGameMap->getHeight() / 2) + 0.5);
}

// ---- Editor ------------------------------------------------------------------------

void GridEditor::onEditorOpened()
{
    mSelection.init();
    mSelection.clear();
    // No map counts as -1, like a map without a grid file. Version 2 brings the message and the
    // modified flag, -1 only the flag, and 3 or more leaves the flag as it was.
    const std::int32_t version = gGameMap ? gGameMap->getGridVersion() : -1;
    if (version >= 3)
        return;
    // A map built without a grid file (version -1) only needs saving.
    if (version >= 0)
        Platform::showInfoBox("Warning", "Grid file version is obsolete, please resave.");
    mModified = true;
}

void GridEditor::onEditorClosed()
{
    mSelection.freeGrid();
}

std::vector<std::pair<std::int32_t, std::int32_t>> GridEditor::getSelectedTiles() const
{
    std::vector<std::pair<std::int32_t, std::int32_t>> tiles;
    for (std::int32_t x = 0; x < mSelection.getWidth(); ++x)
        for (std::int32_t y = 0; y < mSelection.getHeight(); ++y)
            if (mSelection.isSelected(x, y))
                tiles.emplace_back(x, y);
    return tiles;
}

void GridEditor::offsetSelectedHeights(float delta)
{
    const std::int32_t floor = mCurrentFloor;
    // The lambda uses gGameMap without a test because forSelected calls nothing when there is no
    // map.
    forSelected(
        [floor, delta](std::int32_t x, std::int32_t y)
        {
            if (gGameMap->checkRange(x, y, floor))
                gGameMap->setFloorHeight(x, y, floor, gGameMap->getFloorHeight(x, y, floor) + delta);
        });
    mModified = true;
    // Smoothing waits until every selected height is changed, so it works on the finished floor
    // rather than on a half-moved one.
    if (gGameMap)
        gGameMap->smoothHeights(1.0f, floor);
    mSelection.updateInfoTexts();
}

// ---- Mouse ---------------------------------------------------------------------------

void GridEditor::on3DMouseDown(const Editor3DMouseEvent& event)
{
    mMouseDown = true;
    // The lock is taken before the ray is cast, so a click that misses the terrain still holds the
    // mouse until on3DMouseUp releases it.
    if (GuiCanvas* canvas = getRoot())
        canvas->lockMouse(this);

    const Point3F start = event.pos;
    const Point3F end = event.pos + event.vec * MouseRayLength;
    RayHitInfo ground;
    if (!castMouseTerrainRay(event, ground))
    {
        CIO::warning("GridEditor::on3DMouseDown() - couldn't collide with terrain.");
        return;
    }

    // The tiles between the camera and the ground are the ones the ray can
    // meet on the edited floor; the nearest tile box it enters is clicked.
    bool clicked = false;
    TilePoint tile;
    if (gGameMap)
    {
        VirtualShapesParams params;
        params.cornerA = gGameMap->worldToTile(start);
        params.cornerB = gGameMap->worldToTile(ground.point);
        params.floor = mCurrentFloor;
        const VirtualShapes shapes(VirtualShapesType::TileArea, params);
        VirtualShapes::Hit hit;
        if (shapes.castRayOnShapes(start, end, hit))
        {
            const Point3F top = hit.shape.box.maxExtents;
            // The box's upper corner lies on the border to the next tile, so half a unit is taken
            // off to land inside. A corner at (5, 8) gives the point (4.5, 7.5).
            tile = gGameMap->worldToTile(top.x - 0.5f, top.y - 0.5f);
            clicked = true;
        }
    }

    const bool ctrl = (event.modifier & Editor3DMouseEvent::CtrlBits) != 0;
    const bool shift = (event.modifier & Editor3DMouseEvent::ShiftBits) != 0;
    // When no tile box is hit, the selection is cleared unless Ctrl is held, and the range state
    // stays as it was.
    if (clicked)
    {
        // Tested before Shift, so Ctrl and Shift together toggle a single tile.
        if (ctrl)
        {
            const bool wasSelected = mSelection.tileInSet(tile.x, tile.y);
            if (wasSelected)
                mSelection.removeTile(tile.x, tile.y);
            else
                mSelection.addTile(tile.x, tile.y);
            gClickRange.lastAdded = !wasSelected;
        }
        else if (shift)
        {
            const TilePoint from = gClickRange.lastClicked;
            if (from.x != -1 || from.y != -1)
            {
                // Sorting the corners lets the range run in any direction: from (5, 2) to (3, 4)
                // it covers x 3 to 5 and y 2 to 4, nine tiles. Tiles outside it keep their state.
                const std::int32_t x0 = std::min(from.x, tile.x), x1 = std::max(from.x, tile.x);
                const std::int32_t y0 = std::min(from.y, tile.y), y1 = std::max(from.y, tile.y);
                for (std::int32_t x = x0; x <= x1; ++x)
                    for (std::int32_t y = y0; y <= y1; ++y)
                        if (gClickRange.lastAdded)
                            mSelection.addTile(x, y);
                        else
                            mSelection.removeTile(x, y);
            }
        }
        else
        {
            mSelection.clear();
            mSelection.addTile(tile.x, tile.y);
            gClickRange.lastAdded = true;
        }
        // Set after Shift-clicks too, so a further Shift-click starts its rectangle at the tile
        // clicked last, not at the first one.
        gClickRange.lastClicked = tile;
    }
    else if (!ctrl)
        mSelection.clear();

    mSelection.updateInfoTexts();
    mLastMouseEvent = event;
}

void GridEditor::on3DMouseUp(const Editor3DMouseEvent&)
{
    mMouseDown = false;
    if (GuiCanvas* canvas = getRoot())
        canvas->unlockMouse(this);
}

void GridEditor::on3DMouseMove(const Editor3DMouseEvent& event)
{
    mLastMouseEvent = event;
}

void GridEditor::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    // Drags that did not begin with a press on this control leave the last event alone.
    if (mMouseDown)
        mLastMouseEvent = event;
}

ENGINE_EXPORT_CREATE(GridEditor);
ENGINE_EXPORT_STATIC_GET_TYPE(GridEditor);
