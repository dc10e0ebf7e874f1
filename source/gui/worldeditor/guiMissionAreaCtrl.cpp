// The mission-area map: the terrain image, the map transform, drawing, the
// drags of the area and their undo steps.
#include "gui/worldeditor/guiMissionAreaCtrl.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiControlProfile.h"
#include "qnr/gamebase/gameConnection.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Maps the terrain's world square onto the control and edits the mission area through that map.
// Each render with an area and a terrain recomputes the scale and offset, and hit tests, handles
// and drags then work from those stored values, so mouse edits need a render first. A press picks
// the grabbed part, drag events move it step by step and write each result straight to the area,
// and the release tells script. The first drag event of a gesture saves the old rectangle in an
// undo action, which later swaps it with the current one.
constexpr const char* kMissionAreaCtrlDoc = "@brief Visual representation of the mission area.\n\n@internal";
constexpr float kCameraRayLength = 500.0f;
// Half the wedge's opening: the two rays stand 30 degrees to either side of the view direction, 60
// degrees in all.
constexpr float kCameraHalfAngle = 30.0f * 3.14159265358979f / 180.0f;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t roundAwayFromZero(float value)
{
    return std::int32_t(std::lround(value));
}

// Accepts a square of 7 by 7 pixels centred on the given spot, since both axes allow 3 pixels
// either way.
bool nearPoint(const Point2I& point, std::int32_t x, std::int32_t y)
{
    return std::abs(point.x - x) <= 3 && std::abs(point.y - y) <= 3;
}

// Halves towards negative infinity, where plain division would go towards zero: -3 gives -2 rather
// than -1, and 3 gives 1. Middles therefore round the same way when the rectangle lies at negative
// screen coordinates.
std::int32_t floorHalf(std::int32_t value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}
} // namespace

ConcreteClassRep<GuiMissionAreaCtrl> GuiMissionAreaCtrl::sClassRep("GuiMissionAreaCtrl",
                                                                   "TypeGuiMissionAreaCtrl",
                                                                   &GuiBitmapCtrl::sClassRep, "Gui Images",
                                                                   kMissionAreaCtrlDoc);

const EngineTypeInfo* GuiMissionAreaCtrl::staticGetType()
{
    // Built on the first call and kept after it. The parent's type is fetched as a constructor
    // argument, so it exists before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMissionAreaCtrl, _Private::_ConcreteClassBase<GuiMissionAreaCtrl>>>
        sType("GuiMissionAreaCtrl", &EngineExportScope::root(), kMissionAreaCtrlDoc,
              GuiBitmapCtrl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiMissionAreaCtrl::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiMissionAreaCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMissionAreaCtrl);

ConcreteClassRep<GuiMissionAreaUndoAction> GuiMissionAreaUndoAction::sClassRep("GuiMissionAreaUndoAction",
                                                                               "TypeGuiMissionAreaUndoAction",
                                                                               &UndoAction::sClassRep, "",
                                                                               "");

const EngineTypeInfo* GuiMissionAreaUndoAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMissionAreaUndoAction, _Private::_ConcreteClassBase<GuiMissionAreaUndoAction>>>
        sType("GuiMissionAreaUndoAction", &EngineExportScope::root(), "", UndoAction::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiMissionAreaUndoAction::getType() const
{
    return staticGetType();
}

void GuiMissionAreaCtrl::registerFields()
{
    using C = GuiMissionAreaCtrl;
    addTypedField("squareBitmap", TypeBool, fieldOffset(&C::mSquareBitmap), "");
    // The name is only turned into a texture in onAdd, so a value set after that does not change
    // the handles shown.
    addTypedField("handleBitmap", TypeImageFilename, fieldOffset(&C::mHandleBitmap),
                  "Bitmap file for the mission area handles.\n");
    addTypedField("missionBoundsColor", TypeColorI, fieldOffset(&C::mMissionBoundsColor), "");
    addTypedField("cameraColor", TypeColorI, fieldOffset(&C::mCameraColor), "");
    Parent::registerFields();
}

GuiMissionAreaCtrl::GuiMissionAreaCtrl() = default;
GuiMissionAreaCtrl::~GuiMissionAreaCtrl() = default;

TerrainBlock* GuiMissionAreaCtrl::getTerrainBlock() const
{
    // The pointer is kept as a plain SimObject, so the cast restores the terrain type; no object
    // gives null.
    return dynamic_cast<TerrainBlock*>(mTerrainBlock.getPointer());
}

void GuiMissionAreaCtrl::applyArea(MissionArea* area, const RectI& rect)
{
    if (!area)
        return;
    // The rectangle must be stored before the post-apply runs, so that the area reacts to the new
    // values.
    area->setArea(rect);
    area->inspectPostApply();
}

// ---- Life --------------------------------------------------------------------------

bool GuiMissionAreaCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (GFXDevice* device = GFXDevice::get())
    {
        // The map is flat 2D drawing, so depth is neither tested nor written. The blend state
        // starts from the same settings and adds alpha blending for the handle images.
        GFXStateBlockSpec lines;
        lines.setDepth(false, false);
        mLineSB = device->acquireStateBlock(lines);
        GFXStateBlockSpec blend = lines;
        blend.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        mBlendSB = device->acquireStateBlock(blend);
    }
    // Texture and sizes are reset before the load, so an empty name or a failed load leaves a null
    // texture, which renderHandles takes as no handles to draw. Neither case makes onAdd fail.
    mHandleTexture.free();
    mHandleSize.set(0, 0);
    mHandleHalfSize.set(0.0f, 0.0f);
    if (!mHandleBitmap.isEmpty() &&
        mHandleTexture.setFromFile(mHandleBitmap, &GFXDefaultPersistentProfile,
                                   "GuiMissionAreaCtrl::onAdd() - mHandleTexture (line 119)"))
    {
        mHandleSize.set(std::int32_t(mHandleTexture->getWidth()), std::int32_t(mHandleTexture->getHeight()));
        mHandleHalfSize.set(float(mHandleSize.x) * 0.5f, float(mHandleSize.y) * 0.5f);
    }
    return true;
}

bool GuiMissionAreaCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    setActive(true);
    // Rebuilds from the terrain block held at this moment. onSleep lets go of both area and
    // terrain, so after a sleep they have to be set again before the map shows.
    rebuildTerrainImage();
    if (MissionArea* area = getMissionArea())
        applyArea(area, area->getArea());
    return true;
}

void GuiMissionAreaCtrl::onSleep()
{
    setBitmap("");
    mMissionArea = nullptr;
    mTerrainBlock = nullptr;
    // The stored scale and offset belong to the map being left, so hit tests and drags stay off
    // until a render places a new one.
    mMapPlaced = false;
    Parent::onSleep();
}

void GuiMissionAreaCtrl::setMissionArea(MissionArea* area)
{
    mMissionArea = area;
    // Drags and hit tests on the new area wait for the next render.
    mMapPlaced = false;
    if (area)
        applyArea(area, area->getArea());
}

// Returns a new bitmap with one pixel per height sample, which the caller receives as a raw
// pointer, or null when there is no file, no size or no usable bitmap.
GBitmap* GuiMissionAreaCtrl::makeTerrainBitmap(const TerrainBlock& terrain)
{
    const TerrainFile* file = terrain.getFile();
    if (!file || file->getSize() == 0)
        return nullptr;
    const std::uint32_t size = file->getSize();
    auto* bitmap = new GBitmap(size, size, false, GFXFormatR8G8B8);
    // A width other than the one asked for means the bitmap was not set up, and writing pixels
    // into it would go out of bounds.
    if (bitmap->getWidth() != size)
    {
        delete bitmap;
        return nullptr;
    }
    // The start values are the extremes the wrong way round, so in the full scan the first height
    // replaces both.
    std::uint16_t low = 0xFFFF, high = 0;
    // The square at the top grid level already holds the lowest and highest height, which spares
    // reading every sample; the scan below runs only when that square is not found.
    if (const TerrainSquare* top = file->findSquare(file->getGridLevels(), 0, 0))
    {
        low = top->minHeight;
        high = top->maxHeight;
    }
    else
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
            {
                low = std::min(low, file->getHeight(x, y));
                high = std::max(high, file->getHeight(x, y));
            }
    const float minLevel = float(low) / 32.0f;
    const float range = float(high) / 32.0f - minLevel;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
        {
            // A flat terrain has no range to spread over: it shows mid-grey.
            std::int32_t grey = 128;
            // Spreads the heights over 0 to 255. With low 320 and high 960 the levels are 10 and
            // 30, so a height of 640 becomes 20 and gives 255 / 20 * 10 = 127.5, cut to 127. The
            // clamp catches rounding at the ends.
            if (range > 0.0f)
                grey = std::clamp(
                    std::int32_t(255.0f / range * (float(file->getHeight(x, y)) / 32.0f - minLevel)), 0, 255);
            std::uint8_t* pixel = bitmap->getAddress(std::int32_t(x), std::int32_t(y));
            pixel[0] = pixel[1] = pixel[2] = std::uint8_t(grey);
        }
    return bitmap;
}

void GuiMissionAreaCtrl::updateTerrain()
{
    // Cleared before the search, so a missing set or one without terrain ends with no block and
    // the rebuild drops the old image.
    mTerrainBlock = nullptr;
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("GhostAlwaysSet")))
        for (SimObject* object : *set)
            if (dynamic_cast<TerrainBlock*>(object))
            {
                mTerrainBlock = object;
                break;
            }
    rebuildTerrainImage();
}

void GuiMissionAreaCtrl::rebuildTerrainImage()
{
    // Set before the early return, so the old transform is out of use whether or not a new image
    // is made.
    mMapPlaced = false;
    TerrainBlock* terrain = getTerrainBlock();
    GBitmap* bitmap = terrain ? makeTerrainBitmap(*terrain) : nullptr;
    if (!bitmap)
    {
        setBitmap("");
        return;
    }
    setBitmapHandle(GFXTexHandle(bitmap, &GFXDefaultGUIProfile, "Terrain Bitmap Update"));
}

// ---- Map -----------------------------------------------------------------------------

bool GuiMissionAreaCtrl::computeMapTransform()
{
    TerrainBlock* terrain = getTerrainBlock();
    if (!terrain || !terrain->getFile())
        return false;
    // Side of the terrain in world units: samples per side times the size of one square.
    const float length = float(terrain->getFile()->getSize()) * terrain->getSquareSize();
    // Written as a negated comparison so that NaN is refused too; zero would divide the scale
    // below by zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    float width = float(getExtent().x), height = float(getExtent().y);
    if (mSquareBitmap)
        width = height = std::min(width, height);
    const Point3F position = terrain->getPosition();
    const Point2I corner = getGlobalPosition();
    // The y scale is negative because world y grows northwards while screen y grows downwards.
    mMapScale.set(width / length, -height / length);
    // Puts the terrain's position at the lower left corner of the map. For a 256 pixel square
    // control at (10, 20) and a terrain 2048 units long at (-1024, -1024), the scale is (0.125,
    // -0.125) and the offset (138, 148), so that world corner lands on (10, 276).
    mMapOffset.set(float(corner.x) - position.x * width / length,
                   float(corner.y) + position.y * height / length + height);
    // A control without width or height gives a zero scale. The render still goes on, but the map
    // does not count as placed, because drags divide by the scale.
    mMapPlaced = mMapScale.x != 0.0f && mMapScale.y != 0.0f;
    return true;
}

Point2F GuiMissionAreaCtrl::worldToScreen(const Point2F& world) const
{
    return Point2F(world.x * mMapScale.x + mMapOffset.x, world.y * mMapScale.y + mMapOffset.y);
}

// The point is the south-west corner and the height comes out negative, since north is up the
// screen. With scale (0.125, -0.125) and offset (138, 148), an area at (0, 0) of 800 by 400 units
// becomes point (138, 148) with extent (100, -50). Callers rely on this sign to tell north from
// south.
RectI GuiMissionAreaCtrl::screenRect() const
{
    const MissionArea* area = getMissionArea();
    if (!area)
        return RectI();
    const RectI& rect = area->getArea();
    const Point2F low = worldToScreen(Point2F(float(rect.point.x), float(rect.point.y)));
    const Point2F high =
        worldToScreen(Point2F(float(rect.point.x + rect.extent.x), float(rect.point.y + rect.extent.y)));
    return RectI(roundAwayFromZero(low.x), roundAwayFromZero(low.y), roundAwayFromZero(high.x - low.x),
                 roundAwayFromZero(high.y - low.y));
}

std::int32_t GuiMissionAreaCtrl::hitTest(const Point2I& point) const
{
    if (!mMapPlaced || !getMissionArea())
        return HitNone;
    const RectI rect = screenRect();
    const std::int32_t w0 = rect.point.x;
    const std::int32_t e0 = rect.point.x + rect.extent.x - 1;
    const std::int32_t s0 = rect.point.y;
    // The extent is negative here, so north has the smaller y: for point 148 and extent -50 this
    // is 97, with south at 148.
    const std::int32_t n0 = rect.point.y + rect.extent.y - 1;
    const std::int32_t cx = floorHalf(w0 + e0);
    const std::int32_t cy = floorHalf(s0 + n0);
    struct Probe
    {
        std::int32_t x, y, flags;
    };
    // Corners and edge middles first, so a corner wins over the inside.
    const Probe probes[] = {{w0, n0, HitWest | HitNorth},
                            {cx, n0, HitNorth},
                            {e0, n0, HitEast | HitNorth},
                            {w0, s0, HitWest | HitSouth},
                            {cx, s0, HitSouth},
                            {e0, s0, HitEast | HitSouth},
                            {w0, cy, HitWest},
                            {e0, cy, HitEast}};
    // The first match wins, which settles overlaps on a very small rectangle, where several probes
    // cover the same pixels.
    for (const Probe& probe : probes)
        if (nearPoint(point, probe.x, probe.y))
            return probe.flags;
    // The y test runs from north to south because n0 is the smaller value.
    if (point.x >= w0 && point.x <= e0 && point.y >= n0 && point.y <= s0)
        return HitInside;
    return HitNone;
}

// ---- Drawing -------------------------------------------------------------------------

void GuiMissionAreaCtrl::renderCross(const RectI& updateRect)
{
    // Uses the device unchecked; onRender has already returned if there is none.
    GFXDrawHelper* draw = GFXDevice::get()->getDrawHelper();
    const ColorI black(0, 0, 0, 255);
    const Point2I& p = updateRect.point;
    const Point2I& e = updateRect.extent;
    draw->drawLine(p, Point2I(p.x + e.x, p.y + e.y), black);
    draw->drawLine(Point2I(p.x, p.y + e.y), Point2I(p.x + e.x, p.y), black);
}

void GuiMissionAreaCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    MissionArea* area = getMissionArea();
    // The order matters: the transform is only computed once area and terrain are known, and a
    // failure at any step leads to the cross.
    if (!area || !getTerrainBlock() || !computeMapTransform())
    {
        renderCross(updateRect);
        return;
    }
    float width = float(getExtent().x), height = float(getExtent().y);
    if (mSquareBitmap)
        width = height = std::min(width, height);
    const float left = float(offset.x), top = float(offset.y);
    GFXDrawHelper* draw = device->getDrawHelper();
    if (GFXTextureObject* texture = getBitmapTexture())
    {
        draw->clearBitmapModulation();
        // Row 0 of the image holds the samples at the terrain's own y position, which the map
        // places at the bottom, so the image is flipped to match worldToScreen.
        draw->drawBitmapStretchRegion(
            texture, RectI(offset.x, offset.y, std::int32_t(width), std::int32_t(height)),
            RectI(0, 0, std::int32_t(texture->getWidth()), std::int32_t(texture->getHeight())),
            GFXDrawHelper::FlipY, GFXTextureFilterLinear);
    }

    if (mLineSB)
        device->setStateBlock(mLineSB);
    const float texel = device->texelCenterOffset();
    // Two lines that start 5 pixels inside the lower left corner, each 20 pixels long: red to the
    // right for world x, green upwards for world y.
    ImmediatePrim::begin(GFXLineList, 4);
    ImmediatePrim::color(ColorI(255, 0, 0, 255));
    ImmediatePrim::vertex2f(left + 5.0f + texel, top + height - 5.0f + texel);
    ImmediatePrim::vertex2f(left + 25.0f + texel, top + height - 5.0f + texel);
    ImmediatePrim::color(ColorI(0, 255, 0, 255));
    ImmediatePrim::vertex2f(left + 5.0f + texel, top + height - 5.0f + texel);
    ImmediatePrim::vertex2f(left + 5.0f + texel, top + height - 25.0f + texel);
    ImmediatePrim::end();

    const RectI& rect = area->getArea();
    const float x0 = float(rect.point.x), y0 = float(rect.point.y);
    const float x1 = x0 + float(rect.extent.x), y1 = y0 + float(rect.extent.y);
    // The first corner is repeated so that the line strip closes; the vertex count passed to begin
    // must match.
    const Point2F corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    ImmediatePrim::begin(GFXLineStrip, 5);
    ImmediatePrim::color(mMissionBoundsColor);
    for (const Point2F& corner : corners)
        ImmediatePrim::vertex2fv(worldToScreen(corner));
    ImmediatePrim::end();

    renderCamera();
    renderHandles();
    renderChildren(offset, updateRect);
}

void GuiMissionAreaCtrl::renderCamera()
{
    // Without a connection there is no camera to show.
    GameConnection* connection = GameConnection::getConnectionToServer();
    MatrixF camera(true);
    // The transform is only asked for once a connection exists, and a failed request draws no
    // wedge.
    if (!connection || !connection->computeControlCameraTransform(0.032f, &camera))
        return;
    const Point2F position(camera(0, 3), camera(1, 3));
    ImmediatePrim::begin(GFXLineList, 4);
    ImmediatePrim::color(mCameraColor);
    for (const float angle : {kCameraHalfAngle, -kCameraHalfAngle})
    {
        // A ray in the camera's own axes, turned into world x and y by the first two matrix
        // columns. For an unrotated camera the two rays end at about (-250, 433) and (250, 433)
        // from its position. World z is dropped, so a camera tilted up or down shows a shorter
        // wedge.
        const float sx = -kCameraRayLength * std::sin(angle);
        const float cy = kCameraRayLength * std::cos(angle);
        const Point2F ray(camera(0, 0) * sx + camera(0, 1) * cy, camera(1, 0) * sx + camera(1, 1) * cy);
        ImmediatePrim::vertex2fv(worldToScreen(position));
        ImmediatePrim::vertex2fv(worldToScreen(position + ray));
    }
    ImmediatePrim::end();
}

void GuiMissionAreaCtrl::renderHandles()
{
    if (mHandleTexture.isNull())
        return;
    GFXDevice* device = GFXDevice::get();
    if (mBlendSB)
        device->setStateBlock(mBlendSB);
    const float texel = device->texelCenterOffset();
    const RectI rect = screenRect();
    const float x0 = float(rect.point.x) + texel, x1 = float(rect.point.x + rect.extent.x) + texel;
    const float y0 = float(rect.point.y) + texel, y1 = float(rect.point.y + rect.extent.y) + texel;
    const float xm = (x0 + x1) * 0.5f, ym = (y0 + y1) * 0.5f;
    // Corners and edge middles, the same eight spots that hitTest probes, so what is drawn is what
    // can be grabbed. y1 is the north side because the extent is negative.
    const Point2F points[] = {{x0, y1}, {x0, ym}, {x0, y0}, {x1, y1}, {x1, ym}, {x1, y0}, {xm, y1}, {xm, y0}};
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->clearBitmapModulation();
    // Each handle is centred on its point and drawn at its texture's own size, so point filtering
    // does not distort it.
    for (const Point2F& point : points)
        draw->drawBitmapStretchRegion(
            mHandleTexture,
            RectI(std::int32_t(point.x - mHandleHalfSize.x), std::int32_t(point.y - mHandleHalfSize.y),
                  mHandleSize.x, mHandleSize.y),
            RectI(0, 0, mHandleSize.x, mHandleSize.y), GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
}

// ---- Mouse ---------------------------------------------------------------------------

void GuiMissionAreaCtrl::onMouseMove(const GuiInputEvent& event)
{
    if (getMissionArea())
        mHitFlags = hitTest(event.mousePoint);
}

void GuiMissionAreaCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!getMissionArea())
        return;
    mHitFlags = hitTest(event.mousePoint);
    // The base for the first drag step, which measures its distance from here.
    mLastMousePoint = event.mousePoint;
}

void GuiMissionAreaCtrl::onMouseDragged(const GuiInputEvent& event)
{
    MissionArea* area = getMissionArea();
    // Until a render has placed the map there is no scale to turn pixels into units.
    if (!area || mHitFlags == HitNone || !mMapPlaced)
        return;
    // The undo step is taken before the first change, so it holds the rectangle from before the
    // drag. Later events of the same drag add no more steps, and a click without a drag adds none.
    if (!mDragRecorded)
    {
        recordUndo();
        mDragRecorded = true;
    }
    // Turns the pixels moved since the last event into whole world units, cut towards zero. At
    // scale (0.125, -0.125) a move of 4 pixels right and 4 up gives dx = 32 and dy = 32, as the
    // negative y scale turns up into north.
    const std::int32_t dx = std::int32_t(float(event.mousePoint.x - mLastMousePoint.x) / mMapScale.x);
    const std::int32_t dy = std::int32_t(float(event.mousePoint.y - mLastMousePoint.y) / mMapScale.y);
    RectI rect = area->getArea();
    // The inside is a value of its own, while the edge bits below are tested one by one, so a
    // corner runs two of those branches and resizes both axes.
    if (mHitFlags == HitInside)
    {
        rect.point.x += dx;
        rect.point.y += dy;
    }
    // Moves the west edge and keeps the east one: the point gains what the extent loses. A step
    // that would leave no width is skipped: from 100 wide, dx = 99 leaves 1 and dx = 100 changes
    // nothing.
    if ((mHitFlags & HitWest) && rect.extent.x - dx > 0)
    {
        rect.point.x += dx;
        rect.extent.x -= dx;
    }
    // The east edge moves by width alone, as the point is the south-west corner.
    if ((mHitFlags & HitEast) && rect.extent.x + dx > 0)
        rect.extent.x += dx;
    if ((mHitFlags & HitSouth) && rect.extent.y - dy > 0)
    {
        rect.point.y += dy;
        rect.extent.y -= dy;
    }
    if ((mHitFlags & HitNorth) && rect.extent.y + dy > 0)
        rect.extent.y += dy;
    applyArea(area, rect);
    // Each event applies only its own step to the area's current rectangle, so the reference point
    // must follow the mouse or the distance would be counted again.
    mLastMousePoint = event.mousePoint;
}

void GuiMissionAreaCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!getMissionArea())
        return;
    mHitFlags = hitTest(event.mousePoint);
    const bool recorded = mDragRecorded;
    // Cleared before the callback, so script already sees the drag as finished, and the next drag
    // records its own step.
    mDragRecorded = false;
    if (recorded)
        raiseScriptCallback("onMissionAreaModified");
}

void GuiMissionAreaCtrl::onMouseEnter(const GuiInputEvent&)
{
    mHitFlags = HitNone;
}

void GuiMissionAreaCtrl::onMouseLeave(const GuiInputEvent&)
{
    // Without a hit the drag handler does nothing, so leaving the control ends the edit until a
    // new hit test finds a part.
    mHitFlags = HitNone;
}

void GuiMissionAreaCtrl::recordUndo()
{
    // The caller must have made sure that there is an area, as its id and rectangle are read
    // unchecked below.
    MissionArea* area = getMissionArea();
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager)
    {
        // Only the undo step is lost: the caller still marks the drag as recorded, so the edit
        // goes on and this error appears once per drag.
        Con::errorLine("GuiMissionAreaCtrl::recordUndo - no undo manager named EUndoManager; the change "
                       "cannot be undone");
        return;
    }
    // The area is kept by id, so the action can outlive it and finds it again by lookup.
    auto* action = new GuiMissionAreaUndoAction(this, area->getId(), area->getArea());
    action->addToManager(manager);
}

// ---- Undo ----------------------------------------------------------------------------

GuiMissionAreaUndoAction::GuiMissionAreaUndoAction(GuiMissionAreaCtrl* control, SimObjectId areaId,
                                                   const RectI& savedArea)
    : UndoAction("Modify Node"), mControl(control), mAreaId(areaId), mSavedArea(savedArea)
{
}

void GuiMissionAreaUndoAction::undo()
{
    // An area that has since been deleted, or an id that names another kind of object, makes the
    // step do nothing.
    auto* area = dynamic_cast<MissionArea*>(Sim::lookupObjectById(mAreaId));
    if (!area)
        return;
    // Copied before the area changes, because it becomes the rectangle for the opposite step. If
    // the saved area is A and the current one B, undo applies A and keeps B, and the same code run
    // as redo applies B and keeps A.
    const RectI current = area->getArea();
    GuiMissionAreaCtrl::applyArea(area, mSavedArea);
    mSavedArea = current;
    // The control may be gone by now; the area is restored all the same and only the script
    // callback is left out.
    if (GuiMissionAreaCtrl* control = mControl.getPointer())
        control->raiseOnUndo();
}

// ---- Script --------------------------------------------------------------------------

namespace
{
void missionAreaCtrlSetMissionArea(GuiMissionAreaCtrl* control, MissionArea* area)
{
    // A null area passes through and clears the control's area.
    control->setMissionArea(area);
}

void missionAreaCtrlUpdateTerrain(GuiMissionAreaCtrl* control)
{
    control->updateTerrain();
}
} // namespace

ENGINE_SCRIPT_METHOD(GuiMissionAreaCtrl, setMissionArea, missionAreaCtrlSetMissionArea,
                     "void setMissionArea(MissionArea area)", "@brief Set the MissionArea to edit.\n\n");
ENGINE_SCRIPT_METHOD0(GuiMissionAreaCtrl, updateTerrain, missionAreaCtrlUpdateTerrain, "void updateTerrain()",
                      "@brief Update the terrain bitmap.\n\n");
