// The tile-grid display: class records, ghost update, following the view,
// the editor and world geometry, the combat colours and the draw.
#include "qv/gridObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "qv/combat/combatSettings.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gridEditor.h"
#include "qv/guiRTSTSCtrl.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kGridObjectDoc = "@brief Shows the tactical tile grid of the game map.\n\n";

// The base colours, read from script once per run.
struct GridBaseColors
{
    // Stays true after the first load until resetBaseColors puts a fresh struct in place, so later
    // changes to the script colours are not picked up by themselves.
    bool loaded = false;
    ColorI fillPass, linePass, fillUnpass, lineUnpass, fillAttack, lineAttack, fillArea, lineArea, fillPlace,
        linePlace;
};

GridBaseColors& gridBaseColors()
{
    // One static copy serves all grid objects, so the colours loaded for one are reused by the
    // next. The alpha is applied later, per object, in updateColors.
    static GridBaseColors colors;
    return colors;
}

/// A tile's lower edge in object space for a map coordinate (the map is
/// centred on the origin) and the object's centre.
float gridTileEdge(std::int32_t tile, std::int32_t size, float centre)
{
    // With a map 10 wide and the object centred at 0.5, tile 5 gives (5 - 5 + 0.5) - 0.5 - 0.5 =
    // -0.5, so the tile spans -0.5 to 0.5 around the object's centre.
    return (float(tile - size / 2) + 0.5f) - 0.5f - centre;
}

/// The tile under a coordinate: negative values round down.
std::int32_t gridCellOf(float value)
{
    // A cast truncates toward zero, which would put -0.3 into cell 0 along with 0.3. Subtracting
    // one first gives -1.3 and then cell -1.
    return value < 0.0f ? std::int32_t(value - 1.0f) : std::int32_t(value);
}

ColorI gridMix(const ColorI& a, const ColorI& b)
{
    // The added 0.5 rounds to nearest before the cast: 10 and 13 give 5 + 6.5 + 0.5 = 12. Two
    // channels of 255 give 255.5, which is cut to 255, so the result cannot wrap.
    const auto half = [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x * 0.5f + y * 0.5f + 0.5f); };
    return ColorI(half(a.red, b.red), half(a.green, b.green), half(a.blue, b.blue), half(a.alpha, b.alpha));
}

ColorI gridWithAlpha(ColorI color, std::uint8_t alpha)
{
    color.alpha = alpha;
    return color;
}

/// The script variable as text; null when absent or empty.
const char* gridPref(const char* name)
{
    // Absent and empty are treated alike, so callers can apply one default for both. Text that is
    // not a number still comes back and is left to the caller to convert.
    const char* text = Con::getVariableText(name);
    return text && *text ? text : nullptr;
}

bool gridFinite(const MatrixF& matrix, const Point3F& scale)
{
    // Guards the values read from the network in unpackUpdate: a single NaN or infinity among the
    // 16 matrix entries or the three scale factors rejects the whole transform.
    for (float value : matrix.m)
        if (!std::isfinite(value))
            return false;
    return std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z);
}

/// Writes the quad and the closed outline of one tile.
void gridWriteTile(GridObject::GridVertex* fill, GridObject::GridVertex* line, float x0, float y0, float z,
                   const ColorI& fillColor, const ColorI& lineColor)
{
    // Tiles are one unit wide, so the lower corner is enough to place both shapes. The fill takes
    // 6 vertices and the outline 5, and callers must advance their pointers by the same amounts.
    const float x1 = x0 + 1.0f;
    const float y1 = y0 + 1.0f;
    const auto put = [](GridObject::GridVertex& v, float x, float y, float zz, const ColorI& deviceColor,
                        bool normal)
    {
        v.position[0] = x;
        v.position[1] = y;
        v.position[2] = zz;
        v.normal[0] = v.normal[1] = 0.0f;
        v.normal[2] = normal ? 1.0f : 0.0f;
        std::memcpy(v.color, &deviceColor, 4);
    };
    // World mode passes a null fill because its tiles have outlines only; the line pointer is
    // written without a test and must be valid.
    if (fill)
    {
        // The swizzle changes the bytes in place to the device's channel order, so it works on a
        // copy; the caller's colour, often an entry of mColors, must keep its own order for the
        // next tile.
        ColorI c = fillColor;
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&c, 4);
        // Two triangles share the diagonal from (x0, y0) to (x1, y1) and both run clockwise seen
        // from above. Keep the winding the same for both, or a culling state would drop half of
        // the tile.
        const float corners[6][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
        for (int i = 0; i < 6; ++i)
            put(fill[i], corners[i][0], corners[i][1], z, c, true);
    }
    ColorI c = lineColor;
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&c, 4);
    // The first corner is repeated at the end because the outline is drawn as a line strip: 5
    // vertices make the 4 closed sides.
    const float corners[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int i = 0; i < 5; ++i)
        put(line[i], corners[i][0], corners[i][1], z, c, false);
}
} // namespace

std::int32_t TypeGridObjectRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GridObject> gTypeGridObjectRef(&TypeGridObjectRef, "TypeGridObjectRef");
} // namespace

ConcreteClassRep<GridObject> GridObject::sClassRep("GridObject", "TypeGridObject", &GameBase::sClassRep, "",
                                                   kGridObjectDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* GridObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GridObject, _Private::_ConcreteClassBase<GridObject>>>
        sType("GridObject", &EngineExportScope::root(), kGridObjectDoc, GameBase::staticGetType());
    return &*sType;
}

void GridObject::initPersistFields()
{
    Parent::initPersistFields();
}

GridObject::GridObject()
{
    // ScopeAlways keeps the grid ghosted to clients wherever they look, which suits an object that
    // moves with the view.
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | StaticObjectType);
    setSelectionEnabled(false);
}

GridObject::~GridObject() = default;

// ---- Lifecycle and ghost update ----------------------------------------------------

bool GridObject::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A unit box stands in until the first geometry is built; finishGeometry then replaces it with
    // the bounds of the tiles. The box is set before the object enters the scene so that it is
    // registered with a valid extent.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    updateWorldBox();
    addToScene();
    return true;
}

void GridObject::onRemove()
{
    // The object leaves the scene before the parent's clean-up, and only when it is in a
    // container.
    if (getContainer())
        removeFromScene();
    Parent::onRemove();
}

void GridObject::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // The mask makes packUpdate send matrix and scale together. processTick, unpackUpdate and
    // finishGeometry all move the grid through this method, so the bits are marked there too.
    markDirtyBits(TransformMask);
}

void GridObject::setGridMode(std::int32_t mode)
{
    mMode = mode;
    // With the mode off, prepareRender no longer calls updateGeometry, so nothing else would stop
    // renderGrid from drawing the buffer left over from the previous mode. The next successful
    // build clears the flag again.
    if (mode == DisplayOff)
        mNotReady = true;
    markDirtyBits(ModeMask);
}

void GridObject::toggleHidden()
{
    mHidden = !mHidden;
    // The hidden flag has no mask of its own: packUpdate writes it next to the mode under
    // ModeMask.
    markDirtyBits(ModeMask);
}

std::uint32_t GridObject::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's data goes first and its leftover mask is returned unchanged, since the two
    // blocks below are written in full whenever their bits are set. The order and types must match
    // unpackUpdate exactly, or the rest of the stream is misread.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & TransformMask) != 0))
    {
        for (float value : getTransform().m)
            stream->write(value);
        const Point3F& scale = getScale();
        stream->write(scale.x);
        stream->write(scale.y);
        stream->write(scale.z);
    }
    if (stream->writeFlag((mask & ModeMask) != 0))
    {
        // The mode travels as a full 32-bit integer, so the receiver has to check its range before
        // using it.
        stream->write(mMode);
        stream->writeFlag(mHidden);
    }
    return left;
}

void GridObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    if (stream->readFlag())
    {
        // The values are collected in locals and applied only after the whole block has been read
        // and checked, so a broken packet leaves the present transform untouched.
        MatrixF transform(true);
        bool ok = true;
        // Once a read fails, ok stays false and the short circuit skips the remaining reads of
        // this block.
        for (float& value : transform.m)
            ok = ok && stream->read(&value);
        Point3F scale(1.0f, 1.0f, 1.0f);
        ok = ok && stream->read(&scale.x) && stream->read(&scale.y) && stream->read(&scale.z);
        if (!ok || stream->hasError() || !gridFinite(transform, scale))
        {
            NetConnection::setLastErrorText("Invalid packet (grid object transform).");
            return;
        }
        setScale(scale);
        setTransform(transform);
    }
    if (stream->readFlag())
    {
        std::int32_t mode = 0;
        // The test relies on DisplayOff being the lowest and DisplayGameGrid the highest mode. A
        // mode added outside that range would be refused here as an invalid packet.
        if (!stream->read(&mode) || stream->hasError() || mode < DisplayOff || mode > DisplayGameGrid)
        {
            NetConnection::setLastErrorText("Invalid packet (grid object mode).");
            return;
        }
        // Going through setGridMode instead of assigning mMode also sets mNotReady when the mode
        // is off, so the receiving side stops drawing its old buffer.
        setGridMode(mode);
        mHidden = stream->readFlag();
    }
}

// ---- Following the view ------------------------------------------------------------

void GridObject::processTick(const Move* move)
{
    Parent::processTick(move);
    // The object only needs to follow something while a grid is shown, and the lookups below need
    // a created map. When a return is taken here or further down, the grid stays where it was.
    if (mMode == DisplayOff || !gGameMap || !gGameMap->isCreated())
        return;
    Point3F position;
    if (mMode == DisplayEditorGrid || mMode == DisplayWorldGrid)
    {
        GridEditor* editor = GridEditor::find();
        if (!editor)
            return;
        CameraKRN* camera = getGameCamera();
        if (!camera)
            return;
        const Point3F look = camera->getLookAtPoint();
        // The look-at point is snapped to the centre of its tile, so the grid moves in whole
        // tiles: 3.7 becomes 3.5 and -0.3 becomes -0.5. The height comes from the floor being
        // edited, not from the camera.
        position.set(float(gridCellOf(look.x)) + 0.5f, float(gridCellOf(look.y)) + 0.5f,
                     gGameMap->getMidFloorHeight(editor->getCurrentFloor()));
    }
    else if (mMode == DisplayGameGrid)
    {
        const CCharacterCommon* character = CGC::get() ? CGC::get()->getControlledChar() : nullptr;
        if (!character)
            return;
        const TilePos& tile = character->getGridPos();
        // Map tiles count from 0 while the world is centred on the map's middle: on a map 20 wide,
        // tile 12 lies at 12 - 10 + 0.5 = 2.5. buildCombat and buildPlacement rely on this
        // placement, since they measure their tiles from the character's own.
        position.set(float(tile.x - gGameMap->getWidth() / 2) + 0.5f,
                     float(tile.y - gGameMap->getHeight() / 2) + 0.5f,
                     gGameMap->getFloorHeightAt(tile.x, tile.y, tile.floor));
    }
    else
        return;
    // Only the position is replaced; the rotation already in the matrix is kept.
    MatrixF transform = getTransform();
    transform.setPosition(position);
    setTransform(transform);
}

// ---- Geometry ----------------------------------------------------------------------

std::uint8_t GridObject::fillAlphaFor(float opacity)
{
    const float scaled = opacity * 255.0f;
    // Written as a negated comparison so that NaN, for which any comparison is false, also gives 0
    // and never reaches the cast.
    if (!(scaled > 0.0f))
        return 0;
    // The fraction is dropped: an opacity of 0.166 gives 42.33 and so an alpha of 42. Values of 1
    // and above are held at 255.
    return scaled >= 255.0f ? 255 : std::uint8_t(scaled);
}

std::uint8_t GridObject::lineAlphaFor(std::uint8_t fillAlpha)
{
    // Outlines are twice as opaque as fills, so a fill of 42 gets a line of 84. The sum is done in
    // 32 bits and capped, because a fill of 128 or more would wrap in a byte.
    return std::uint8_t(std::min(2 * std::int32_t(fillAlpha), 255));
}

void GridObject::resetBaseColors()
{
    // Assigning a default struct clears the loaded flag; the script variables are then read again
    // when updateColors next rebuilds its table.
    gridBaseColors() = GridBaseColors{};
}

void GridObject::updateColors()
{
    const char* text = gridPref("$pref::Video::gridOpacity");
    const std::uint8_t fill = fillAlphaFor(text ? float(std::atof(text)) : 0.166f);
    // buildCombat comes through here at each rebuild, so the table is kept as long as the opacity
    // yields the same fill alpha. The key is the rounded alpha, not the text: two opacities that
    // both give 42 count as equal.
    if (float(fill) == mColorAlphaKey)
        return;
    mColorAlphaKey = float(fill);
    GridBaseColors& base = gridBaseColors();
    if (!base.loaded)
    {
        base.loaded = true;
        base.fillPass = CIO::loadColor3i("$grid_clrFillPass");
        base.linePass = CIO::loadColor3i("$grid_clrLinePass");
        base.fillUnpass = CIO::loadColor3i("$grid_clrFillUnpass");
        base.lineUnpass = CIO::loadColor3i("$grid_clrLineUnpass");
        base.fillAttack = CIO::loadColor3i("$grid_clrFillAttack");
        base.lineAttack = CIO::loadColor3i("$grid_clrLineAttack");
        base.fillArea = CIO::loadColor3i("$grid_clrFillAreaAttack");
        base.lineArea = CIO::loadColor3i("$grid_clrLineAreaAttack");
        base.fillPlace = CIO::loadColor3i("$grid_fillClrCombatSettings");
        base.linePlace = CIO::loadColor3i("$grid_borderClrCombatSettings");
    }
    const std::uint8_t line = lineAlphaFor(fill);
    mColors[FillPass] = gridWithAlpha(base.fillPass, fill);
    mColors[LinePass] = gridWithAlpha(base.linePass, line);
    mColors[FillUnpass] = gridWithAlpha(base.fillUnpass, fill);
    mColors[LineUnpass] = gridWithAlpha(base.lineUnpass, line);
    mColors[FillAttack] = gridWithAlpha(base.fillAttack, fill);
    mColors[LineAttack] = gridWithAlpha(base.lineAttack, line);
    // The mixes for tiles that can be both walked to and attacked read entries of mColors, so they
    // must come after the plain and attack colours are set. Both sources carry the same alpha,
    // which the mix leaves as it is.
    mColors[FillPassInReach] = gridMix(mColors[FillPass], mColors[FillAttack]);
    mColors[LinePassInReach] = gridMix(mColors[LinePass], mColors[LineAttack]);
    mColors[FillUnpassInReach] = gridMix(mColors[FillUnpass], mColors[FillAttack]);
    mColors[LineUnpassInReach] = gridMix(mColors[LineUnpass], mColors[LineAttack]);
    mColors[FillArea] = gridWithAlpha(base.fillArea, fill);
    mColors[LineArea] = gridWithAlpha(base.lineArea, line);
    // The tiles a member may be placed on are the only ones shown then:
    // filled as strongly as the others are outlined.
    mColors[FillPlace] = gridWithAlpha(base.fillPlace, line);
    mColors[LinePlace] = gridWithAlpha(base.linePlace, 255);
}

GridObject::GridVertex* GridObject::allocVertices(std::int32_t count)
{
    // The old buffer is dropped first, so any failure below leaves it null and renderGrid draws
    // nothing. A count of zero takes this path as well; callers tell it from a real failure by
    // their own tile count.
    mVertexBuffer = nullptr;
    GFXDevice* device = GFX();
    if (!device || count <= 0)
        return nullptr;
    mVertexBuffer.set(device, std::uint32_t(count), GFXVertexLayout::getPosNormalColorVertex(),
                      sizeof(GridVertex), StaticBuffer);
    if (!mVertexBuffer)
        return nullptr;
    // The buffer is returned locked for its whole length. The caller has to write through the
    // pointer and then call unlock on mVertexBuffer before it can be drawn.
    return static_cast<GridVertex*>(mVertexBuffer->lock(0, std::uint32_t(count)));
}

void GridObject::updateGeometry()
{
    // Set before anything else so that an early return leaves the grid undrawn instead of showing
    // an outdated one. The builders clear it once they hold a locked buffer.
    mNotReady = true;
    const Point3F position = getPosition();
    // The bounds start as a point at the object's centre and grow tile by tile, so they include
    // that centre even when no tile is written.
    Box3F bounds(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    switch (mMode)
    {
    case DisplayEditorGrid:
    case DisplayWorldGrid:
        // False means there is nothing to show, and finishGeometry is skipped: box and transform
        // keep their last values. True with mNotReady still set means an empty grid, for which the
        // box does shrink to a point.
        if (!buildEditorOrWorld(position, bounds))
            return;
        break;
    case DisplayGameGrid:
        if (!buildCombat(position, bounds))
            return;
        break;
    default:
        CIO::warning("Grid object executing unknown function!");
        break;
    }
    finishGeometry(position, bounds);
}

bool GridObject::buildEditorOrWorld(const Point3F& position, Box3F& bounds)
{
    if (!getGameCamera() || !gGameMap)
        return false;
    const bool editor = mMode == DisplayEditorGrid;
    // Without the grid editor, world mode has no floor to show either.
    GridEditor* gridEditor = GridEditor::find();
    // The selection is read only for the editor's fill colours, so world mode can do without an
    // allocated one.
    if (!gridEditor || (editor && !gridEditor->getSelection().isAllocated()))
        return false;

    const char* distanceText = gridPref("$pref::Video::gridDistance");
    // gridPref serves only to tell whether the variable is set; its number is then read by the
    // console. Unset or empty means 32 tiles each way, at most 65 x 65 = 4225 tiles.
    const std::int32_t distance = distanceText ? Con::getVariableInt("$pref::Video::gridDistance") : 32;
    const std::int32_t width = gGameMap->getWidth();
    const std::int32_t height = gGameMap->getHeight();
    if (distance < 0 || width <= 0 || height <= 0)
        return false;
    const std::int32_t ix = gridCellOf(position.x);
    const std::int32_t iy = gridCellOf(position.y);
    // The processed position is a tile centre already, so cell and centre reproduce it: 2.5 gives
    // cell 2 and centre 2.5 again. Tile edges are measured from here, because finishGeometry
    // places the object at the position.
    const float cx = float(ix) + 0.5f;
    const float cy = float(iy) + 0.5f;
    // In 64 bits: a huge distance must not wrap past the map's edge.
    const auto clampRange = [](std::int64_t centre, std::int64_t d, std::int32_t size, bool low)
    {
        // Both ends are held within 0 and size - 1. With a width of 100 and cell 2 the centre is
        // tile 52, and a distance of 32 gives 20 to 84. A centre beyond the map collapses to its
        // edge row, so at least one tile is left.
        const std::int64_t value = low ? centre - d : centre + d;
        return std::int32_t(std::max<std::int64_t>(0, std::min<std::int64_t>(value, size - 1)));
    };
    const std::int64_t centreX = std::int64_t(ix) + width / 2;
    const std::int64_t centreY = std::int64_t(iy) + height / 2;
    const std::int32_t x0 = clampRange(centreX, distance, width, true);
    const std::int32_t x1 = clampRange(centreX, distance, width, false);
    const std::int32_t y0 = clampRange(centreY, distance, height, true);
    const std::int32_t y1 = clampRange(centreY, distance, height, false);

    const std::int32_t tiles = (x1 - x0 + 1) * (y1 - y0 + 1);
    mTileCount = tiles;
    // The buffer holds all fills first and all outlines after them, and renderGrid computes its
    // offsets from this layout. In world mode the fill part is empty and the outlines start at 0.
    mFillVertexCount = editor ? FillVerticesPerTile * tiles : 0;
    mLineVertexCount = LineVerticesPerTile * tiles;
    GridVertex* vertices = allocVertices(mFillVertexCount + mLineVertexCount);
    if (!vertices)
        return false;
    mNotReady = false;

    const std::int32_t floor = gridEditor->getCurrentFloor();
    const GridSelection& selection = gridEditor->getSelection();
    GridVertex* fill = vertices;
    GridVertex* line = vertices + mFillVertexCount;
    for (std::int32_t x = x0; x <= x1; ++x)
        for (std::int32_t y = y0; y <= y1; ++y)
        {
            const bool passable = gGameMap->getPassability(x, y, floor);
            const float ex = gridTileEdge(x, width, cx);
            const float ey = gridTileEdge(y, height, cy);
            // Height is relative to the object, raised by 0.02 so the tiles do not coincide with
            // the floor surface and flicker against it in the depth test.
            const float z = gGameMap->getFloorHeight(x, y, floor) - position.z + 0.02f;
            bounds.extend(Box3F(Point3F(ex, ey, z), Point3F(ex + 1.0f, ey + 1.0f, z)));
            ColorI fillColor;
            ColorI lineColor;
            if (editor)
            {
                const TilePoint tile{x, y};
                // The order decides which mark wins: selection, then blocked, exit, spawn and
                // finally plain. A selected tile that is blocked is therefore filled green, and
                // only its red outline still shows that it is blocked.
                if (selection.isSelected(x, y))
                    fillColor = ColorI(0, 200, 0, 128);
                else if (!passable)
                    fillColor = ColorI(155, 0, 0, 128);
                else if (gGameMap->isExitTile(tile, floor))
                    fillColor = ColorI(255, 128, 0, 128);
                else if (gGameMap->isSpawnTile(tile, floor))
                    fillColor = ColorI(255, 0, 255, 128);
                else
                    fillColor = ColorI(0, 0, 155, 128);
                lineColor = passable ? ColorI(0, 0, 255, 255) : ColorI(255, 0, 0, 255);
            }
            else
                lineColor = passable ? ColorI(0, 0, 255, 128) : ColorI(255, 0, 0, 128);
            gridWriteTile(editor ? fill : nullptr, line, ex, ey, z, fillColor, lineColor);
            if (editor)
                fill += FillVerticesPerTile;
            line += LineVerticesPerTile;
        }
    mVertexBuffer->unlock();
    return true;
}

namespace
{
/// The area attack's tiles on the map, each with its shape entry's value.
struct GridAreaTile
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t value = 0;
};

/// The map tiles the selected area attack would hit now: around the hovered
/// tile, the attacker, or ahead of it toward the hovered tile. Empty when
/// the attack has no area or the cursor gives it none.
/// widest: the largest offset along x or y, 0 when none is positive.
std::vector<GridAreaTile> gridAreaTiles(CCharacter& character, const CInvItem& weapon,
                                        std::int32_t attackMode, std::int32_t areaType,
                                        const TilePos& charTile, std::int32_t& widest)
{
    // Cleared before the early returns, so the caller can add it to the attack range even when the
    // list comes back empty.
    widest = 0;
    // Three times -1 stands for no hovered tile, which is also what remains when there is no play
    // view. Cases 1, 3 and 4 then return no tiles; case 2 does not use the cursor.
    TilePos hovered{-1, -1, -1};
    if (const GuiRTSTSCtrl* view = getPlayGui())
        hovered = TilePos{view->cursorTile.x, view->cursorTile.y, view->cursorTile.floor};
    std::vector<TileOffset> shape;
    TilePos centre = charTile;
    switch (areaType)
    {
    case 1:
        if (hovered.x == -1 || hovered.y == -1 || hovered.floor == -1 ||
            !character.reachesWithWeapon(hovered, attackMode))
            return {};
        shape = weapon.getAreaAttackTiles(attackMode);
        centre = hovered;
        break;
    case 2:
        shape = weapon.getAreaAttackTiles(attackMode);
        break;
    case 3:
    case 4:
        if (hovered.x == -1 && hovered.y == -1 && hovered.floor == -1)
            return {};
        // The shape depends on the direction from the attacker to the cursor, yet its offsets are
        // still applied to the attacker's tile, since centre is left unchanged here.
        shape = weapon.getAreaAttackTilesDir(attackMode, tileDirectionCode(hovered, charTile));
        break;
    default:
        return {};
    }
    std::vector<GridAreaTile> tiles;
    tiles.reserve(shape.size());
    // The shape's third number is the tile's effect value, not a floor.
    for (const TileOffset& offset : shape)
    {
        // Measured over the whole shape, including entries that the map test below drops, and
        // before any rounding to the map.
        widest = std::max({widest, offset.x, offset.y});
        // An offset from script data may point past any map.
        const std::int64_t x = std::int64_t(centre.x) + offset.x;
        const std::int64_t y = std::int64_t(centre.y) + offset.y;
        if (x >= 0 && y >= 0 && x < gGameMap->getWidth() && y < gGameMap->getHeight())
            tiles.push_back({std::int32_t(x), std::int32_t(y), offset.floor});
    }
    return tiles;
}

std::uint64_t gridTileKey(std::int32_t x, std::int32_t y)
{
    // x fills the upper half and y the lower, so (1, 2) becomes 4294967298. The casts to unsigned
    // come first because a negative y would otherwise be sign-extended over the bits of x.
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
}

/// Area tiles fade out and in once a second: alpha x |t mod 1000 - 500| / 500.
ColorI gridPulse(ColorI color, std::uint32_t timeMs)
{
    // At 0 ms the factor is 1, at 250 it is 0.5, at 500 it is 0 and at 750 again 0.5. An alpha of
    // 42 thus drops to 21 after a quarter of a second. The remainder is below 1000, so it fits the
    // signed type before 500 is taken off.
    const float scale = float(std::abs(std::int32_t(timeMs % 1000) - 500)) / 500.0f;
    color.alpha = std::uint8_t(float(color.alpha) * scale);
    return color;
}

/// "<entry 1>: hit% - <entry 2>: crit% - <entry 3>: armour%" over a living
/// character standing on an area tile; acid and liquid fire leave out the
/// critical part, the special weapons the armour part.
void gridAddAreaHint(CCharacter& attacker, const CInvItem& weapon, std::int32_t attackMode,
                     const AttackData& attack, const TilePos& tile, std::int32_t effectValue)
{
    const CGameMap::Occupant occupant = gGameMap->getOccupant(tile.x, tile.y, tile.floor);
    if (!gGameMap->isTileOccupied(tile) || occupant.type != CGameMap::OccupantCharacter)
        return;
    // The lookup asks for living characters, and the cast fails for other kinds; in both cases
    // victim is null and the chain below ends without a hint.
    auto* victim = dynamic_cast<CCharacter*>(CGC::get()->getCharacter(occupant.id, CCharacterCommon::Alive));
    GuiRTSTSCtrl* view = victim ? getPlayGui() : nullptr;
    const RTSUnit* unit = view ? victim->getClientUnit(false) : nullptr;
    if (!unit)
        return;
    const GameLanguage::StringCollection& hints = GameLanguage::get()->getStringCollection("Cursor Hints");
    // Entries 1 to 3 are indexed below, so a shorter collection must be refused before that.
    if (hints.entries.size() < 4)
        return;
    std::int32_t hit = 0;
    bool dodge = false;
    CCharacter::getChanceToHit(&attacker, victim, attackMode, hit, dodge);
    // The critical formula reads the tile's effect value, and only it does.
    Con::setVariableInt("$tile_effect_value", effectValue);
    const std::int32_t crit = CCharacter::getChanceToCritical(&attacker, victim, attackMode);
    (void)Con::removeVariable("$tile_effect_value");

    String text = String::format("%s: %d%%", hints.entries[1].c_str(), hit);
    if (!weapon.isAcidWeapon() && !weapon.isLiquidFireWeapon())
        text += String::format(" - %s: %d%%", hints.entries[2].c_str(), crit);
    // Nets, acid, liquid fire and bolas do not damage armour.
    if (!weapon.isNet() && !weapon.isAcidWeapon() && !weapon.isLiquidFireWeapon() && !weapon.isBolas())
        text += String::format(" - %s: %d%%", hints.entries[3].c_str(),
                               victim->getArmourDamageChance(weapon, &attack, nullptr, false));
    DamageLineInfo line;
    line.trailingText = text;
    // The geometry is rebuilt whenever the grid is prepared for drawing, so the hint is added anew
    // each time and has to expire quickly instead of piling up.
    line.shortLived = true;
    view->addDamageLine(line, unit);
}
/// The straight steps a walk from a tile takes to each tile within range of
/// it on its floor, through tiles a walk may enter (the start, and any tile
/// the map finds passable and free); a step across a corner costs as two
/// straight ones, so four ways suffice. Kept for the square of the range
/// around the start, cut to the map.
class GridWalkSteps
{
public:
    GridWalkSteps(const TilePos& from, std::int32_t range)
    {
        const std::int32_t width = gGameMap->getWidth();
        const std::int32_t height = gGameMap->getHeight();
        range = std::max(range, 0);
        // The range is cut to the map's size before it is subtracted or added, so a huge range
        // cannot overflow. The box only has to hold the tiles a walk can reach, not the whole map.
        mX0 = std::max(0, from.x - std::min(range, width));
        mY0 = std::max(0, from.y - std::min(range, height));
        mX1 = std::min(width - 1, from.x + std::min(range, width));
        mY1 = std::min(height - 1, from.y + std::min(range, height));
        // A start outside the map leaves mSteps empty, and at() then answers -1 for any tile.
        if (from.x < mX0 || from.x > mX1 || from.y < mY0 || from.y > mY1)
            return;
        mSteps.assign(std::size_t(mX1 - mX0 + 1) * std::size_t(mY1 - mY0 + 1), -1);
        // A breadth-first search: the vector is the queue and head its front, so tiles come up in
        // order of their steps and the first count written to a tile is its smallest. With range 2
        // on open ground this reaches 13 tiles.
        std::vector<std::pair<std::int32_t, std::int32_t>> next{{from.x, from.y}};
        mSteps[index(from.x, from.y)] = 0;
        for (std::size_t head = 0; head < next.size(); ++head)
        {
            // The pair is copied, not referenced, because emplace_back below may move the vector's
            // storage.
            const auto [x, y] = next[head];
            const std::int32_t steps = mSteps[index(x, y)];
            // A tile at the full range keeps its count but is not expanded, which ends the search.
            if (steps >= range)
                continue;
            constexpr std::int32_t kWays[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& way : kWays)
            {
                const std::int32_t nx = x + way[0];
                const std::int32_t ny = y + way[1];
                // -1 doubles as the mark for not yet visited, so a tile enters the queue once at
                // most. The start is never tested for passability, as the walker itself stands
                // there.
                if (nx < mX0 || nx > mX1 || ny < mY0 || ny > mY1 || mSteps[index(nx, ny)] != -1 ||
                    !gGameMap->getPassability(nx, ny, from.floor))
                    continue;
                mSteps[index(nx, ny)] = steps + 1;
                next.emplace_back(nx, ny);
            }
        }
    }
    /// The steps to the tile; -1 when no walk within range reaches it.
    std::int32_t at(std::int32_t x, std::int32_t y) const
    {
        // Tiles outside the box are answered before the index is computed, so callers such as
        // besideReached may ask for neighbours beyond the map.
        if (mSteps.empty() || x < mX0 || x > mX1 || y < mY0 || y > mY1)
            return -1;
        return mSteps[index(x, y)];
    }
    /// Whether a walk within range reaches a tile beside this one.
    bool besideReached(std::int32_t x, std::int32_t y) const
    {
        return at(x + 1, y) >= 0 || at(x - 1, y) >= 0 || at(x, y + 1) >= 0 || at(x, y - 1) >= 0;
    }

private:
    std::size_t index(std::int32_t x, std::int32_t y) const
    {
        // Stored column by column. With mX0 = 3 and y running from 5 to 9, tile (4, 6) has index 1
        // * 5 + 1 = 6.
        return std::size_t(x - mX0) * std::size_t(mY1 - mY0 + 1) + std::size_t(y - mY0);
    }
    std::int32_t mX0 = 0, mY0 = 0, mX1 = -1, mY1 = -1;
    std::vector<std::int32_t> mSteps;
};
} // namespace

bool GridObject::buildPlacement(CCharacter& character, const Point3F& position, Box3F& bounds)
{
    const CGC* game = CGC::get();
    // Without combat settings the list stays empty, and the method succeeds with nothing to draw.
    const CombatSettings* area = game ? game->findCombatSettings() : nullptr;
    const TilePos own = character.getGridPos();
    std::vector<Point3I> allowed;
    if (area)
        for (const Point3I& tile : area->getPlacementTiles())
        {
            // Only tiles on the character's own floor are offered, and repeats are dropped so that
            // a tile is not blended twice and drawn darker.
            if (tile.z != own.floor || !area->allowsPlacement(character.getID(), tile) ||
                std::find(allowed.begin(), allowed.end(), tile) != allowed.end())
                continue;
            // A tile another body stands on takes no one: it is not marked.
            bool taken = false;
            // The character being placed is left out of the test, so its present tile stays
            // available to it.
            for (const CCharacterCommon* other : game->mCharacters)
                taken = taken || (other && other != &character && other->getLiveness() >= CCharacterCommon::Alive &&
                                  other->getGridPos().x == tile.x && other->getGridPos().y == tile.y &&
                                  other->getGridPos().floor == tile.z);
            if (!taken)
                allowed.push_back(tile);
        }
    mFillVertexCount = FillVerticesPerTile * std::int32_t(allowed.size());
    mLineVertexCount = LineVerticesPerTile * std::int32_t(allowed.size());
    mTileCount = 0;
    GridVertex* vertices = allocVertices(mFillVertexCount + mLineVertexCount);
    // An empty list also gives no vertices, and that counts as success: finishGeometry runs, while
    // mNotReady keeps the grid undrawn. With tiles in the list it is a real failure.
    if (!vertices)
        return allowed.empty();
    mNotReady = false;
    GridVertex* fill = vertices;
    GridVertex* line = vertices + mFillVertexCount;
    for (const Point3I& tile : allowed)
    {
        // The object's centre lies on the middle of the character's own tile, so that tile starts
        // at -0.5 and its neighbour along x at 0.5.
        const float x0 = float(tile.x - own.x) - 0.5f;
        const float y0 = float(tile.y - own.y) - 0.5f;
        const float z = gGameMap->getFloorHeight(tile.x, tile.y, tile.z) - position.z + 0.02f;
        bounds.extend(Box3F(Point3F(x0, y0, z), Point3F(x0 + 1.0f, y0 + 1.0f, z)));
        gridWriteTile(fill, line, x0, y0, z, mColors[FillPlace], mColors[LinePlace]);
        fill += FillVerticesPerTile;
        line += LineVerticesPerTile;
        ++mTileCount;
    }
    mVertexBuffer->unlock();
    return true;
}

bool GridObject::buildCombat(const Point3F& position, Box3F& bounds)
{
    CGC* game = CGC::get();
    if (!game || !game->mInCombat || game->mInputState != 0 || !gGameMap)
        return false;
    auto* character = dynamic_cast<CCharacter*>(game->getControlledChar());
    if (!character)
        return false;
    const char* opacity = gridPref("$pref::Video::gridOpacity");
    // An opacity of zero or below, or text that is not a number, shows no combat grid. It still
    // returns true, so the box is shrunk, and mNotReady stops the drawing. The default of 1 here
    // only passes this test; updateColors applies its own.
    if (!((opacity ? float(std::atof(opacity)) : 1.0f) > 0.0f))
        return true;
    updateColors();
    // While members are being placed, the movement and attack tiles are replaced entirely by the
    // placement tiles.
    if (game->mCombatPlacement)
        return buildPlacement(*character, position, bounds);

    const TilePos charTile = character->getGridPos();
    // Half of the action points, divided by the cost factor, in whole numbers: 9 points with a
    // factor of 2 give 4 / 2 = 2 tiles. The max keeps a factor of zero from dividing by zero.
    const std::int32_t moveRange = (character->getAP() / 2) / std::max(1, character->getMoveCostFactor());
    std::int32_t slot = -1;
    const CInvItem* weapon = character->getActiveWeapon(true, &slot);
    std::int32_t attackMode = -1;
    std::int32_t attackRange = 0;
    if (weapon)
    {
        attackMode = character->getSlotUsageMode(slot);
        // This range only sizes the area to search; whether a tile can be attacked is decided per
        // tile by reachesWithWeaponDist. Without a weapon it stays 0 and the mode -1.
        attackRange = weapon->getAttackRange(attackMode);
        if (weapon->getWeaponClass() == 4 && weapon->isTwoHanded())
            ++attackRange;
    }
    const AttackData* attack = weapon && attackMode != -1 ? game->getAttackData(attackMode) : nullptr;
    const std::int32_t areaType = attack ? attack->attackType : 0;
    std::vector<GridAreaTile> area;
    std::int32_t widest = 0;
    // Area tiles exist only when there is an attack, and so a weapon. The hint call further down
    // dereferences both on the strength of this.
    if (attack && areaType >= 1 && areaType <= 4)
        area = gridAreaTiles(*character, *weapon, attackMode, areaType, charTile, widest);
    // A script's shape may reach far: the sum is held in 32 bits before the
    // radius is cut to the map.
    attackRange = std::int32_t(std::min<std::int64_t>(std::int64_t(attackRange) + widest, INT32_MAX));

    // The diamond never reaches past the map, so a huge script range costs
    // no more than the map itself.
    const std::int32_t width = gGameMap->getWidth();
    const std::int32_t height = gGameMap->getHeight();
    // Width plus height is more than the largest step distance between two tiles of the map, so
    // the cut loses none of them.
    const std::int32_t radius = std::clamp(std::max(attackRange, moveRange), 0, width + height);
    std::int64_t count = 0;
    for (std::int32_t dx = -radius; dx <= radius; ++dx)
    {
        const std::int32_t x = charTile.x + dx;
        if (x < 0 || x >= width)
            continue;
        const std::int32_t reach = radius - std::abs(dx);
        // Counts the diamond column by column, cut to the map: radius 2 gives 13 tiles in the open
        // and 3 + 2 + 1 = 6 in the corner at (0, 0). The loop below must not write more tiles than
        // this, or it would run past the locked buffer.
        count += std::max(0, std::min(charTile.y + reach, height - 1) - std::max(charTile.y - reach, 0) + 1);
    }
    mFillVertexCount = FillVerticesPerTile * std::int32_t(count);
    // Room is made for the full diamond, though tiles that are neither reachable nor in an area
    // are skipped later. The outlines start after the reserved fills, so mFillVertexCount must
    // stay at this reserved size and not follow mTileCount.
    mLineVertexCount = LineVerticesPerTile * std::int32_t(count);
    mTileCount = 0;
    GridVertex* vertices = allocVertices(mFillVertexCount + mLineVertexCount);
    if (!vertices)
        return count == 0;
    mNotReady = false;

    // The first shape entry of a tile gives its effect value.
    std::unordered_map<std::uint64_t, std::int32_t> areaValues;
    // emplace leaves an existing key alone, which is what keeps the first value when a shape names
    // a tile twice.
    for (const GridAreaTile& tile : area)
        areaValues.emplace(gridTileKey(tile.x, tile.y), tile.value);
    const std::uint32_t now = Sim::getCurrentTime();
    const GridWalkSteps walkSteps(charTile, moveRange);
    GridVertex* fill = vertices;
    GridVertex* line = vertices + mFillVertexCount;
    // Only the part of the square inside the map is walked, in the same order.
    const auto span = [radius](std::int32_t at, std::int32_t size, bool low)
    {
        // The offsets are cut to the map: at tile 3 of 20 with radius 5 they run from -3 to 5. The
        // difference is taken in 64 bits before it is compared with the radius.
        const std::int64_t edge = low ? -std::int64_t(at) : std::int64_t(size) - 1 - at;
        return std::int32_t(low ? std::max<std::int64_t>(-radius, edge) : std::min<std::int64_t>(radius, edge));
    };
    const std::int32_t dxLow = span(charTile.x, width, true);
    const std::int32_t dxHigh = span(charTile.x, width, false);
    const std::int32_t dyLow = span(charTile.y, height, true);
    const std::int32_t dyHigh = span(charTile.y, height, false);
    for (std::int32_t dx = dxLow; dx <= dxHigh; ++dx)
        for (std::int32_t dy = dyLow; dy <= dyHigh; ++dy)
        {
            const std::int32_t dist = std::abs(dx) + std::abs(dy);
            const TilePos tile{charTile.x + dx, charTile.y + dy, charTile.floor};
            if (dist > radius || tile.x < 0 || tile.y < 0 || tile.x >= width || tile.y >= height)
                continue;
            // Only the floor's own tiles are marked: none where the map has
            // no floor or a wall stands (they would float in the dark or
            // show through the walls). A tile is walkable when a walk the
            // action points pay reaches it, not through a wall; one a body
            // or a thing stands on is marked as out of the way when a
            // reached tile lies beside it.
            const bool floorTile = gGameMap->isTilePassable(TilePoint{tile.x, tile.y}, tile.floor);
            const bool own = dx == 0 && dy == 0;
            // The character's own tile counts as passable although the character occupies it;
            // otherwise it would be drawn as blocked.
            const bool passable = own || gGameMap->getPassability(tile);
            // The wall and floor test applies to attacks as well, so a tile within weapon range
            // but without floor is not marked.
            const bool reach = floorTile && character->reachesWithWeaponDist(tile, charTile, attackMode);
            // The distance test alone is not enough: a tile two steps away behind a wall may take
            // six to walk to, and walkSteps then gives -1 for a range of 5. For a blocked tile its
            // neighbours are asked instead, since no walk enters it.
            const bool walk = (own || floorTile) && dist <= moveRange &&
                              (passable ? walkSteps.at(tile.x, tile.y) >= 0 : walkSteps.besideReached(tile.x, tile.y));
            const auto inArea = areaValues.find(gridTileKey(tile.x, tile.y));
            if (!reach && !walk && inArea == areaValues.end())
                continue;
            // The attack colour is the default because it remains for tiles that can be hit but
            // not walked to. Tiles kept only for the area attack get it too and are recoloured
            // below.
            ColorIndex fillIndex = FillAttack;
            if (reach && walk)
                fillIndex = passable ? FillPassInReach : FillUnpassInReach;
            else if (walk)
                fillIndex = passable ? FillPass : FillUnpass;
            // Each line colour follows its fill colour in the table.
            ColorI fillColor = mColors[fillIndex];
            // This depends on the order of the ColorIndex entries; a new fill colour needs its
            // line colour directly behind it.
            ColorI lineColor = mColors[fillIndex + 1];
            if (inArea != areaValues.end())
            {
                // The area colours replace the others outright, so a tile in the area no longer
                // shows whether it can be walked to.
                fillColor = gridPulse(mColors[FillArea], now);
                lineColor = gridPulse(mColors[LineArea], now);
                if (areaType != 4)
                    gridAddAreaHint(*character, *weapon, attackMode, *attack, tile, inArea->second);
            }
            const float x0 = float(dx) - 0.5f;
            const float y0 = float(dy) - 0.5f;
            const float z = gGameMap->getFloorHeight(tile.x, tile.y, tile.floor) - position.z + 0.02f;
            bounds.extend(Box3F(Point3F(x0, y0, z), Point3F(x0 + 1.0f, y0 + 1.0f, z)));
            gridWriteTile(fill, line, x0, y0, z, fillColor, lineColor);
            fill += FillVerticesPerTile;
            line += LineVerticesPerTile;
            // Counts tiles actually written. They are packed without gaps, so renderGrid can draw
            // the first mTileCount fills and outlines and ignore the unused rest.
            ++mTileCount;
        }
    mVertexBuffer->unlock();
    return true;
}

void GridObject::finishGeometry(const Point3F& position, const Box3F& bounds)
{
    // The box is in object space, around the position, so both have to be updated together to
    // enclose the tiles in the world.
    setObjBox(bounds);
    updateWorldBox();
    MatrixF transform = getTransform();
    transform.setPosition(position);
    setTransform(transform);
    GFXDevice* device = GFX();
    if (!device)
        return;
    GFXStateBlockSpec spec;
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    spec.blendOp = GFXBlendOpAdd;
    // Depth is tested but not written: walls in front hide the grid, while the translucent tiles
    // do not block what is drawn after them.
    spec.setDepth(true, false);
    mStateBlock = device->acquireStateBlock(spec);
    // The same spec with culling added serves the reflection pass, so it must be changed only
    // after the normal block has been acquired.
    spec.setCulling(GFXCullCW);
    mStateBlockCullCW = device->acquireStateBlock(spec);
}

// ---- Drawing -----------------------------------------------------------------------

void GridObject::prepareRender(SceneRenderState* state)
{
    // The geometry is rebuilt here, not in processTick, so that the pulse, the cursor's area and
    // the hints follow the current moment. It runs before the pass is looked up, so it also
    // happens when there is nothing to queue into.
    if (mMode != DisplayOff && !mHidden)
        updateGeometry();
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_ObjectTranslucent);
    // The pass calls back later through renderGridInst. The instance is queued even when no
    // geometry came out; renderGrid does the checking.
    inst->renderDelegate = RenderDelegate::fromMethod<&GridObject::renderGridInst>(this);
    inst->isTranslucent = true;
    inst->objectIndex = -1;
    pass->addInst(inst);
}

void GridObject::renderGridInst(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance*)
{
    renderGrid(state);
}

void GridObject::renderGrid(SceneRenderState* state)
{
    // mNotReady covers a buffer that exists but belongs to an earlier build, for instance after
    // the mode was switched off or a builder gave up.
    if (!mVertexBuffer || mNotReady || mHidden || !GFX())
        return;
    GFXDevice* device = GFX();
    GFXTransformGuard guard;
    MatrixF world = getRenderTransform();
    // The scale is applied on top of position and rotation, because the vertices are written in
    // unscaled object space.
    world.scale(getScale());
    device->multiplyWorldMatrix(world);
    const bool reflect = state && state->isReflectPass();
    device->setStateBlock(reflect ? mStateBlockCullCW : mStateBlock);
    device->useGenericShaders(GFXDevice::GSModColorTexture);
    device->bindVertexBuffer(mVertexBuffer, 0);
    // World mode has no fills in its buffer, so drawing triangles there would read the outlines.
    // Elsewhere a tile takes two triangles, or 6 vertices from the front.
    if (mMode != DisplayWorldGrid && mTileCount > 0)
        device->drawPrimitive(GFXTriangleList, 0, std::uint32_t(2 * mTileCount));
    // One strip per tile, since a single strip would draw lines joining one tile to the next. With
    // 600 fill vertices, tile 3 starts at 600 + 5 * 3 = 615.
    for (std::int32_t i = 0; i < mTileCount; ++i)
        device->drawPrimitive(GFXLineStrip, std::uint32_t(mFillVertexCount + LineVerticesPerTile * i), 4);
}

// ---- Script functions ----------------------------------------------------------------

namespace
{
/// True selects the mode; false turns that mode into the combat grid.
void gridSelectMode(std::int32_t mode, bool on)
{
    auto* grid = dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName));
    // The modes can be switched by script only while the grid editor exists; otherwise the call
    // does nothing.
    if (!grid || !GridEditor::find())
        return;
    if (on)
        grid->setGridMode(mode);
    else if (grid->getGridMode() == mode)
        grid->setGridMode(GridObject::DisplayGameGrid);
}
} // namespace

ConsoleFunction(setGridModeEditor, void, 2, 2, "")
{
    gridSelectMode(GridObject::DisplayEditorGrid, EngineAPI::textToBool(argv[1].getText()));
}

ConsoleFunction(setGridModeWorld, void, 2, 2, "")
{
    gridSelectMode(GridObject::DisplayWorldGrid, EngineAPI::textToBool(argv[1].getText()));
}

ENGINE_EXPORT_CREATE(GridObject);
ENGINE_EXPORT_STATIC_GET_TYPE(GridObject);
