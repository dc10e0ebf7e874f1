// The terrain preview: its points for scripts and its overview drawing.
#include "gui/worldeditor/guiTerrPreviewCtrl.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "qnr/gamebase/gameConnection.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Draws a wrapped overhead map of the active terrain and keeps two points, root and origin, that
// script reads and writes but the drawing does not use. Each onRender first stores the camera
// point and the world size, because worldToScreen computes from both; it then draws the centre
// crosses, the corner marks, the heading and last the child controls. The state blocks it draws
// with are acquired once in onAdd. The console methods at the end cast the called object and
// forward to the class.
constexpr const char* kTerrPreviewDoc = "@deprecated\n\n@internal";
constexpr float kTerrPreviewTile = 256.0f;

bool terrPreviewCamera(MatrixF& out)
{
    GameConnection* connection = GameConnection::getConnectionToServer();
    return connection && connection->computeControlCameraTransform(0.032f, &out);
}

// Steps the value by the size until it lies in [0, size].
float terrPreviewWrap(float value, float size)
{
    // Written as a negated test so that a NaN size is refused too. A zero size or an infinite
    // value would keep the loops below from ending.
    if (!(size > 0.0f) || !std::isfinite(size) || !std::isfinite(value))
        return value;
    // Far values are brought close first so the loops below run at most
    // twice, landing where stepping would: a positive whole multiple of the
    // size ends at the size, a negative one at 0.
    if (value > 2.0f * size)
        value -= (std::floor(value / size) - 1.0f) * size;
    else if (value < -size)
        value -= std::floor(value / size) * size;
    // With a size of 2048, 7000 was first cut to 2904 and ends here at 856, while -5000 was
    // already lifted to 1144. 6144 was cut to 2048 and stays there, since the upper test is strict
    // and both ends of the range are valid results.
    while (value < 0.0f)
        value += size;
    while (value > size)
        value -= size;
    return value;
}
} // namespace

ConcreteClassRep<GuiTerrPreviewCtrl> GuiTerrPreviewCtrl::sClassRep("GuiTerrPreviewCtrl",
                                                                   "TypeGuiTerrPreviewCtrl",
                                                                   &GuiControl::sClassRep, "Gui Editor",
                                                                   kTerrPreviewDoc);

const EngineTypeInfo* GuiTerrPreviewCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTerrPreviewCtrl, _Private::_ConcreteClassBase<GuiTerrPreviewCtrl>>>
        sType("GuiTerrPreviewCtrl", &EngineExportScope::root(), kTerrPreviewDoc, GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiTerrPreviewCtrl::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiTerrPreviewCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTerrPreviewCtrl);

bool GuiTerrPreviewCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    SimObject* editor = Sim::lookupObject("ETerrainEditor");
    if (!editor)
    {
        Con::errorLine("GuiTerrPreviewCtrl::onAdd - no terrain editor named ETerrainEditor");
        return false;
    }
    // An object of that name but of another type leaves this null. The control still registers,
    // and onRender then returns early for want of a terrain.
    mTerrainEditor = dynamic_cast<TerrainEditor*>(editor);
    // Without a device both blocks stay empty, which is why onRender tests each one before setting
    // it.
    if (GFXDevice* device = GFXDevice::get())
    {
        GFXStateBlockSpec lines;
        lines.setDepth(false, false);
        mLineSB = device->acquireStateBlock(lines);
        // Starts as a copy of the line state, so the blended marks ignore depth as well.
        GFXStateBlockSpec blend = lines;
        blend.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        mBlendSB = device->acquireStateBlock(blend);
    }
    return true;
}

void GuiTerrPreviewCtrl::reset()
{
    mRoot.set(0.0f, 0.0f);
    mOrigin.set(0.0f, 0.0f);
}

void GuiTerrPreviewCtrl::setRoot()
{
    // The sum of root and origin stays the same, provided the origin is added before it is
    // cleared: root (3, 4) with origin (1, 2) becomes (4, 6) with (0, 0).
    mRoot += mOrigin;
    mOrigin.set(0.0f, 0.0f);
}

const char* GuiTerrPreviewCtrl::getValue() const
{
    char text[128];
    std::snprintf(text, sizeof(text), "%g %g %g %g", double(mRoot.x), double(-mRoot.y), double(mOrigin.x),
                  double(-mOrigin.y));
    // The text is built in a local buffer that ends with this call, so a copy is returned.
    return Con::copyToScratchText(text);
}

void GuiTerrPreviewCtrl::setValue(const char* text)
{
    // sscanf leaves the variables it finds no number for untouched, so these zeros are the
    // defaults. "5 6" gives a root of (5, -6) and a zero origin; the sign change on Y undoes the
    // one in getValue.
    float rx = 0.0f, ry = 0.0f, ox = 0.0f, oy = 0.0f;
    (void)std::sscanf(text ? text : "", "%g %g %g %g", &rx, &ry, &ox, &oy);
    mRoot.set(rx, -ry);
    mOrigin.set(ox, -oy);
}

Point2F GuiTerrPreviewCtrl::wrap(const Point2F& point) const
{
    return Point2F(terrPreviewWrap(point.x, mWorldSize), terrPreviewWrap(point.y, mWorldSize));
}

Point2F GuiTerrPreviewCtrl::worldToScreen(const Point2F& world) const
{
    // Taking off the view centre before wrapping is what puts the camera in the middle. With a
    // world size of 2048 and a view centre of 1024, a point at the camera gives -1024, which wraps
    // to 1024, half the world; in a control 256 pixels wide that lands at pixel 128.
    const Point2F wrapped =
        wrap(Point2F(world.x - mCameraPoint.x - mViewCentre.x, world.y - mCameraPoint.y - mViewCentre.y));
    // The width sets the scale for both axes, so a square terrain keeps its shape in a control
    // that is not square. A zero world size gives scale 0 instead of a division by zero.
    const float scale = mWorldSize != 0.0f ? float(getExtent().x) / mWorldSize : 0.0f;
    return Point2F(wrapped.x * scale, wrapped.y * scale);
}

void GuiTerrPreviewCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Without a game camera the view stays on the last camera point (at
    // first the world origin) and no heading is drawn.
    MatrixF camera(true);
    const bool hasCamera = terrPreviewCamera(camera);
    // Stored ahead of the terrain check below, so the camera point stays current even in frames
    // that draw nothing.
    if (hasCamera)
        mCameraPoint.set(camera(0, 3), -camera(1, 3));

    TerrainBlock* terrain = mTerrainEditor ? mTerrainEditor->getActiveTerrain() : nullptr;
    GFXDevice* device = GFXDevice::get();
    // Returning here leaves out the child controls as well, since they are drawn at the very end.
    if (!terrain || !terrain->getFile() || !device)
        return;
    // The marks are plain coloured lines; unbinding every stage keeps a texture left from earlier
    // drawing out of them.
    for (std::uint32_t stage = 0; stage < GFXDevice::TextureStageCount; ++stage)
        device->bindTexture(stage, nullptr);
    // Has to be set before the first worldToScreen call below, which wraps and scales by it. A
    // file of 256 squares a side, each 8 units wide, gives 2048.
    mWorldSize = float(terrain->getFile()->getSize()) * terrain->getSquareSize();
    const Point3F position = terrain->getPosition();
    const float left = float(offset.x);
    const float top = float(offset.y);

    GFXDrawHelper* draw = device->getDrawHelper();
    // The second corner is the last pixel inside the control, hence the minus one.
    draw->outlineRect(offset, Point2I(offset.x + getExtent().x - 1, offset.y + getExtent().y - 1),
                      ColorI(0, 0, 0, 255));

    if (mLineSB)
        device->setStateBlock(mLineSB);
    // The terrain's position is its corner, so half the world size is added on each axis to reach
    // the middle.
    const Point2F centre =
        worldToScreen(Point2F(mWorldSize / 2.0f + position.x, mWorldSize / 2.0f + position.y));
    // i steps through rows and j through columns. The copies around the wrapped centre let a cross
    // that spills over one edge show at the opposite one.
    for (std::int32_t i = -1; i <= 1; ++i)
        for (std::int32_t j = -1; j <= 1; ++j)
        {
            const float x = left + centre.x + kTerrPreviewTile * float(j);
            const float y = top + centre.y + kTerrPreviewTile * float(i);
            // Four vertices in a line list make two separate strokes, one upright and one level,
            // crossing at (x, y).
            ImmediatePrim::begin(GFXLineList, 4);
            ImmediatePrim::color(ColorI(255, 255, 255, 255));
            ImmediatePrim::vertex2f(x, y - 5.0f);
            ImmediatePrim::vertex2f(x, y + 6.0f);
            ImmediatePrim::vertex2f(x - 5.0f, y);
            ImmediatePrim::vertex2f(x + 6.0f, y);
            ImmediatePrim::end();
        }

    // The corner marks and the wedge use partly transparent colours, which need blending turned
    // on.
    if (mBlendSB)
        device->setStateBlock(mBlendSB);
    const Point2F origin = worldToScreen(Point2F(position.x, position.y));
    // Snaps to whole pixels, with a small push upward first: 63.9 becomes 64, while 63.8 becomes
    // 63.
    const float ox = std::trunc(origin.x + 0.125f);
    const float oy = std::trunc(origin.y + 0.125f);
    const ColorI faint(255, 255, 255, 76);
    const ColorI strong(255, 255, 255, 178);
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx)
        {
            const float x = left + ox + kTerrPreviewTile * float(dx);
            const float y = top + oy + kTerrPreviewTile * float(dy);
            // Side 1 draws the upper and right arms, side -1 the lower and left ones. Each arm is
            // 128 pixels, half a tile, so the arms of neighbouring copies meet; colour is
            // strongest at the corner and fades toward those meeting points.
            for (const float side : {1.0f, -1.0f})
            {
                ImmediatePrim::begin(GFXLineStrip, 3);
                ImmediatePrim::color(faint);
                ImmediatePrim::vertex2f(x, y - 128.0f * side);
                ImmediatePrim::color(strong);
                ImmediatePrim::vertex2f(x, y);
                ImmediatePrim::color(faint);
                ImmediatePrim::vertex2f(x + 128.0f * side, y);
                ImmediatePrim::end();
            }
        }

    // The camera matrix is still the identity when no camera was found, so drawing the wedge then
    // would show a false heading.
    if (hasCamera)
        renderHeading(camera, Point2F(left + float(getExtent().x / 2), top + float(getExtent().y / 2)));
    renderChildren(offset, updateRect);
}

void GuiTerrPreviewCtrl::renderHeading(const MatrixF& camera, const Point2F& c)
{
    // The vector from the camera to the middle of the wedge's open end. For an upright camera it
    // is 40 pixels long with Y pointing down the screen: an identity matrix gives (0, -40),
    // straight up.
    const Point2F d(-40.0f * camera(1, 0), -40.0f * camera(1, 1));
    const float spread = std::tan(0.5f);
    // At right angles to d and tan(0.5) times as long, so each edge leans 0.5 radians off the
    // heading and the wedge opens about 57 degrees. For d = (0, -40) this is roughly (21.9, 0).
    const Point2F n(-d.y * spread, d.x * spread);
    // The strip runs from one far end through the camera point to the other, so the far side stays
    // open.
    ImmediatePrim::begin(GFXLineStrip, 3);
    ImmediatePrim::color(ColorI(255, 0, 0, 178));
    ImmediatePrim::vertex2f(std::trunc(c.x + d.x + n.x), std::trunc(c.y + d.y + n.y));
    ImmediatePrim::color(ColorI(255, 0, 0, 255));
    ImmediatePrim::vertex2f(std::trunc(c.x), std::trunc(c.y));
    ImmediatePrim::color(ColorI(255, 0, 0, 178));
    ImmediatePrim::vertex2f(std::trunc(c.x + d.x - n.x), std::trunc(c.y + d.y - n.y));
    ImmediatePrim::end();
}

// ---- Script methods -----------------------------------------------------------------

namespace
{
// Gives null for an object of another class; the methods below then do nothing or return an empty
// text.
GuiTerrPreviewCtrl* terrPreviewOf(SimObject* object)
{
    return dynamic_cast<GuiTerrPreviewCtrl*>(object);
}

// Writes Y as it is stored, without the sign change that getValue makes.
const char* terrPreviewPointText(const Point2F& point)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g %g", double(point.x), double(point.y));
    return Con::copyToScratchText(text);
}
} // namespace

ConsoleMethod(GuiTerrPreviewCtrl, reset, void, 2, 2, "Reset the view of the terrain.")
{
    if (GuiTerrPreviewCtrl* self = terrPreviewOf(object))
        self->reset();
}

ConsoleMethod(GuiTerrPreviewCtrl, setRoot, void, 2, 2, "Add the origin to the root and reset the origin.")
{
    if (GuiTerrPreviewCtrl* self = terrPreviewOf(object))
        self->setRoot();
}

ConsoleMethod(GuiTerrPreviewCtrl, getRoot, const char*, 2, 2,
              "Return a Point2F representing the position of the root.")
{
    GuiTerrPreviewCtrl* self = terrPreviewOf(object);
    return self ? terrPreviewPointText(self->getRoot()) : "";
}

ConsoleMethod(GuiTerrPreviewCtrl, setOrigin, void, 3, 3, "(float x, float y)Set the origin of the view.")
{
    // Both coordinates come in one argument, as "x y". A missing number stays 0, so "12" sets (12,
    // 0).
    float x = 0.0f, y = 0.0f;
    (void)std::sscanf(argv[2].getText(), "%g %g", &x, &y);
    if (GuiTerrPreviewCtrl* self = terrPreviewOf(object))
        self->setOrigin(Point2F(x, y));
}

ConsoleMethod(GuiTerrPreviewCtrl, getOrigin, const char*, 2, 2,
              "Return a Point2F containing the position of the origin.")
{
    GuiTerrPreviewCtrl* self = terrPreviewOf(object);
    return self ? terrPreviewPointText(self->getOrigin()) : "";
}

ConsoleMethod(GuiTerrPreviewCtrl, getValue, const char*, 2, 2,
              "Returns a 4-tuple containing: root_x root_y origin_x origin_y")
{
    GuiTerrPreviewCtrl* self = terrPreviewOf(object);
    return self ? self->getValue() : "";
}

ConsoleMethod(
    GuiTerrPreviewCtrl, setValue, void, 3, 3,
    "Accepts a 4-tuple in the same form as getValue returns.\n\n@see GuiTerrPreviewCtrl::getValue()")
{
    if (GuiTerrPreviewCtrl* self = terrPreviewOf(object))
        self->setValue(argv[2].getText());
}
