// The play view's class records, the lookup that finds it, what lies under
// the cursor (object, pile, tile, drag point) and the frame.
#include "qv/guiRTSTSCtrl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/guiPanCtrl.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/virtualShapes.h"
#include "qnr/gameFunctions.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneObject.h"

namespace
{
constexpr const char* kGuiRTSTSCtrlDoc = "@brief The play view of the game.\n\n@ingroup Gui3D\n";

std::int32_t gTypeGuiRTSTSCtrlRefId = -1;
SimObjectRefConsoleBaseType<GuiRTSTSCtrl> gTypeGuiRTSTSCtrlRef(&gTypeGuiRTSTSCtrlRefId,
                                                               "TypeGuiRTSTSCtrlRef");

std::int32_t gLivePlayViews = 0;
GuiRTSTSCtrl* gPlayGui = nullptr;

/// Doors, traps, teleporters and virtual object collisions carry this bit.
constexpr std::uint32_t kInteractiveObjectBit = 0x800000u;
constexpr std::uint32_t kCursorMask = PlayerObjectType | kInteractiveObjectBit;
constexpr std::uint32_t kBlockingMask = kCursorMask | StaticShapeObjectType | TerrainObjectType;

bool castCursorRay(const Point3F& start, const Point3F& end, std::uint32_t mask, RayHitInfo& hit)
{
    RayCastRequest request;
    request.serverSide = false;
    request.typeMask = mask;
    request.useExcludedList = true;
    return castRayExcludingObjects(start, end, request, hit) && hit.object;
}

/// Switches the units' cursor picking off for the length of one cursor ray
/// and on again however the ray ends.
class CursorPickScope
{
public:
    CursorPickScope()
    {
        if (RayCastState* rays = RayCastState::get())
            rays->mHitAllUnits = false;
        RTSUnit::smPicking.anyUnit = false;
    }
    ~CursorPickScope()
    {
        if (RayCastState* rays = RayCastState::get())
            rays->mHitAllUnits = true;
        RTSUnit::smPicking.anyUnit = true;
    }
    CursorPickScope(const CursorPickScope&) = delete;
    CursorPickScope& operator=(const CursorPickScope&) = delete;
};

/// Whether the ray meets the floor the stairs stand on within one of their
/// entry tiles (a level's way out: the tile under its volume): the stairs'
/// own tile is what the pointer aims at, not something beyond them.
bool aimsAtStairsTile(const Point3F& origin, const Point3F& end, const VirtualObjectCollision& stairs)
{
    const Point3F along = end - origin;
    const float floorZ = stairs.getPosition().z;
    if (!gGameMap || along.z >= 0.0f || origin.z < floorZ)
        return false;
    const Point3F onFloor = origin + along * ((floorZ - origin.z) / along.z);
    const TilePoint tile = gGameMap->worldToTile(onFloor);
    if (const auto* teleporter = dynamic_cast<const MapTeleporter*>(&stairs))
    {
        for (const TilePos& entry : teleporter->getTiles(true))
            if (entry.x == tile.x && entry.y == tile.y)
                return true;
        return false;
    }
    const TilePoint own = gGameMap->worldToTile(stairs.getPosition());
    return own.x == tile.x && own.y == tile.y;
}

/// Stairs the pointer finds through the bodies on them: a teleporter's, or
/// a volume shown with the stairs' cursor (a level's way out).
const VirtualObjectCollision* stairsHit(SceneObject* object)
{
    if (const auto* teleporter = dynamic_cast<const MapTeleporter*>(object))
        return teleporter;
    const auto* volume = dynamic_cast<const VirtualObjectCollision*>(object);
    return volume && volume->getCursorIndex() == VcoCursorStairs ? volume : nullptr;
}

/// Members of the player's party stand on the stairs' tile and beside it
/// as they follow the leader, and their bodies hide the knee-high steps
/// from a ray aimed at them; so does a foe fallen there. A click there
/// means the stairs, which the party takes together: while the scope
/// lasts, the living members and the fallen foes the ray met before stairs
/// let it pass, and the hit becomes the stairs, when the ray comes down to
/// the floor on the stairs' tile (a foe's body is searched where it lies
/// off it; a fallen member's body stays the hit, its gear the party's).
/// Anything else behind them, or a ray aimed past the stairs (at a chest
/// behind them), leaves the hit and the bodies as they were.
class PartyBeforeStairs
{
public:
    PartyBeforeStairs(const Point3F& origin, const Point3F& end, RayHitInfo& hit)
    {
        RayHitInfo next = hit;
        for (auto* unit = dynamic_cast<RTSUnit*>(next.object); unit;
             unit = dynamic_cast<RTSUnit*>(next.object))
        {
            const CCharacterCommon* character = unit->getCharacter();
            if (!character || character->isAlive() != character->isInPcParty())
                break;
            unit->suspendCollision();
            mPassed.push_back(unit);
            if (!castCursorRay(origin, end, kCursorMask, next))
                next.object = nullptr;
        }
        const VirtualObjectCollision* stairs = stairsHit(next.object);
        if (mPassed.empty() || !stairs || !aimsAtStairsTile(origin, end, *stairs))
        {
            resume();
            return;
        }
        hit = next;
    }
    ~PartyBeforeStairs() { resume(); }
    PartyBeforeStairs(const PartyBeforeStairs&) = delete;
    PartyBeforeStairs& operator=(const PartyBeforeStairs&) = delete;

private:
    void resume()
    {
        for (RTSUnit* unit : mPassed)
            (void)unit->resumeCollision();
        mPassed.clear();
    }
    std::vector<RTSUnit*> mPassed;
};

CCharacter* controlledCharacter()
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
}
} // namespace

ConcreteClassRep<GuiRTSTSCtrl> GuiRTSTSCtrl::sClassRep("GuiRTSTSCtrl", "TypeGuiRTSTSCtrl",
                                                       &EditTSCtrl::sClassRep, "Gui Editor",
                                                       kGuiRTSTSCtrlDoc);

const EngineTypeInfo* GuiRTSTSCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiRTSTSCtrl, _Private::_ConcreteClassBase<GuiRTSTSCtrl>>>
        sType("GuiRTSTSCtrl", &EngineExportScope::root(), kGuiRTSTSCtrlDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

Point3F GuiRTSTSCtrl::noPoint()
{
    return Point3F(FLT_MIN, FLT_MIN, FLT_MIN);
}

bool GuiRTSTSCtrl::isNoPoint(const Point3F& point)
{
    return point.x == FLT_MIN && point.y == FLT_MIN && point.z == FLT_MIN;
}

GuiRTSTSCtrl::GuiRTSTSCtrl()
    : mOnMouseUpName(StringTable::get().insert("OnMouseUp")),
      mOnMouseDraggedName(StringTable::get().insert("OnMouseDragged")),
      mOnRightMouseUpName(StringTable::get().insert("OnRightMouseUp"))
{
    // The view draws its children itself, last, over the hint lines.
    mDrawChildrenAfterWorld = false;
    // The right button gives orders here, it does not steer the camera.
    rightMouseCamera = false;
    mRenderMissionArea = false;
    static const char* const kIconNames[5] = {"DL_icon_DR", "DL_icon_bleeding", "DL_icon_poison",
                                              "DL_icon_acid", "DL_icon_heal"};
    for (std::int32_t i = 0; i < 5; ++i)
    {
        const String path = String("art/gui/panels/") + kIconNames[i];
        (void)mDamageLineIcons[i].setFromFile(
            path, &GFXDefaultGUIProfile,
            String::format("%s() - mTextureObject (line %d)", "GuiRTSTSCtrl::GuiRTSTSCtrl", 686 + i));
    }
    ++gLivePlayViews;
    if (CWindowManager* windows = CWindowManager::get())
        windows->initTextureHandles();
}

GuiRTSTSCtrl::~GuiRTSTSCtrl()
{
    mOverheadInfos.clear();
    hoveredObject = nullptr;
    // A cached view that goes is dropped even while others live.
    if (--gLivePlayViews <= 0 || gPlayGui == this)
        gPlayGui = nullptr;
    gLivePlayViews = std::max(gLivePlayViews, 0);
}

bool GuiRTSTSCtrl::onAdd()
{
    return GuiControl::onAdd();
}

bool GuiRTSTSCtrl::queryCamera(ViewCameraQuery& query)
{
    return fillGameCameraQuery(&query);
}

void GuiRTSTSCtrl::drawWorld(const RectI&)
{
    renderGameWorld();
}

void GuiRTSTSCtrl::onDialogReturn(GuiCanvas* canvas)
{
    // A button let go while a dialog was over the view never reached it.
    if (!canvas)
        return;
    mLeftMouseDown = canvas->isMouseButtonDown();
    mRightMouseDown = canvas->isRightMouseButtonDown();
    mMiddleMouseDown = canvas->isMiddleMouseButtonDown();
}

void GuiRTSTSCtrl::clearLocationState()
{
    mOverheadInfos.clear();
    hoveredObject = nullptr;
    pileUnits.clear();
    hoveredUnitId = 0;
    mActive = false;
}

// ---- What lies under the cursor ---------------------------------------------------------

bool GuiRTSTSCtrl::collideCursor(const Editor3DMouseEvent& event)
{
    const CursorPickScope picking;
    const Point3F origin = event.pos;
    const Point3F end = origin + event.vec * MouseRayLength;

    RayHitInfo hit;
    Point3F extendedEnd = end;
    bool found = castCursorRay(origin, end, kCursorMask, hit);
    // The party's own bodies standing on or before stairs stay out of the
    // ray while it looks for the stairs behind them and checks what lies
    // before those.
    const PartyBeforeStairs party(origin, end, hit);
    if (found)
    {
        // The object counts only when nothing static or terrain lies before it.
        SceneObject* first = hit.object;
        Point3F toward = hit.point - origin;
        if (toward.lenSquared() > 0.0f)
            toward.normalize();
        extendedEnd = hit.point + toward;
        found = castCursorRay(origin, extendedEnd, kBlockingMask, hit) && hit.object == first;
    }

    hoveredObject = nullptr;
    hoverPoint = noPoint();
    pileUnits.clear();
    mRayObject = nullptr;
    mRayObjectRef = nullptr;
    mPileRefs.clear();
    if (!found)
        return false;

    if (auto* unit = dynamic_cast<RTSUnit*>(hit.object))
    {
        std::vector<RTSUnit*> stack;
        RTSUnit* preferred = nullptr;
        RTSUnit* next = unit;
        while (next)
        {
            if (!preferred)
                if (const CCharacterCommon* character = next->getCharacter();
                    character && character->isAlive())
                    preferred = next;
            stack.push_back(next);
            next->suspendCollision();
            RayHitInfo below;
            next = castCursorRay(origin, extendedEnd, kBlockingMask, below)
                       ? dynamic_cast<RTSUnit*>(below.object)
                       : nullptr;
        }
        if (stack.size() < 2)
            stack.front()->resumeCollision();
        else
        {
            const bool allDead = !preferred;
            if (allDead)
                preferred = stack.front();
            preferred->resumeCollision();
            if (!castCursorRay(origin, extendedEnd, kBlockingMask, hit) || hit.object != preferred)
                CIO::warning("%s - unit pile detection, didn't get target unit twice.",
                             "GuiRTSTSCtrl::collideCursor");
            preferred->suspendCollision();
            if (allDead)
                pileUnits = stack;
            for (RTSUnit* listed : stack)
                listed->resumeCollision();
            if (!hit.object)
                return false;
        }
    }
    hoveredObject = hit.object;
    hoverPoint = hit.point;
    mRayObject = hoveredObject;
    mRayObjectRef = hoveredObject;
    mPileRefs.assign(pileUnits.begin(), pileUnits.end());
    return true;
}

void GuiRTSTSCtrl::dropVanishedHover()
{
    if (hoveredObject && hoveredObject == mRayObject && !mRayObjectRef.getPointer())
        hoveredObject = nullptr;
    if (mPileRefs.size() != pileUnits.size())
        return;
    std::vector<RTSUnit*> alive;
    for (std::size_t i = 0; i < pileUnits.size(); ++i)
        if (mPileRefs[i].getPointer() == pileUnits[i])
            alive.push_back(pileUnits[i]);
    if (alive.size() != pileUnits.size())
    {
        pileUnits = alive;
        mPileRefs.assign(pileUnits.begin(), pileUnits.end());
    }
}

bool GuiRTSTSCtrl::tileUnderCursor(const Editor3DMouseEvent& event)
{
    CCharacter* character = controlledCharacter();
    if (!character || !gGameMap)
        return false;
    const Point3F origin = event.pos;
    const Point3F end = origin + event.vec * MouseRayLength;
    RayHitInfo ground;
    const Point3F groundPoint =
        castMouseTerrainRay(event, ground) ? ground.point : origin + event.vec * 100.0f;

    const std::int32_t floor = character->getGridPos().floor;
    VirtualShapesParams params;
    params.cornerA = gGameMap->worldToTile(origin);
    params.cornerB = gGameMap->worldToTile(groundPoint);
    params.floor = floor;
    const VirtualShapes shapes(VirtualShapesType::TileArea, params);
    VirtualShapes::Hit hit;
    if (!shapes.castRayOnShapes(origin, end, hit))
    {
        cursorTile = CursorTile{};
        return false;
    }
    const TilePoint tile = gGameMap->worldToTile(hit.point);
    cursorTile = CursorTile{tile.x, tile.y, floor};
    return true;
}

void GuiRTSTSCtrl::updateDragPoint(const Editor3DMouseEvent& event)
{
    CCharacter* character = controlledCharacter();
    if (!character || !gGameMap)
        return;
    const TilePos& tile = character->getGridPos();
    dragOrigin = gGameMap->tileToWorld2D(tile.x, tile.y);
    dragOrigin.z = gGameMap->getTileHeight(tile);
    const Point3F& direction = event.vec;
    if (direction.z > -1e-6f && direction.z < 1e-6f)
    {
        dragPoint = noPoint();
        return;
    }
    const float along = (dragOrigin.z - event.pos.z) / direction.z;
    Point3F offset = event.pos + direction * along - dragOrigin;
    const float length = std::sqrt(offset.lenSquared());
    // A cursor straight over the tile centre turns nowhere in particular.
    offset = length > 0.0f ? offset * (1.5f / length) : Point3F(0.0f, 1.5f, 0.0f);
    dragPoint = dragOrigin + offset;
}

bool GuiRTSTSCtrl::isCursorTileInsideMap() const
{
    const CursorTile& t = cursorTile;
    return gGameMap && t.x >= 0 && t.y >= 0 && t.floor >= 0 && t.x < gGameMap->getWidth() &&
           t.y < gGameMap->getHeight() && t.floor < gGameMap->getFloorCount();
}

CCharacter* GuiRTSTSCtrl::characterOnCursorTile() const
{
    const CGC* controller = CGC::get();
    if (!controller || !isCursorTileInsideMap() ||
        gGameMap->getTileOccupantType(cursorTile.x, cursorTile.y, cursorTile.floor) != 2)
        return nullptr;
    return dynamic_cast<CCharacter*>(
        controller->getCharacter(gGameMap->getTileOccupantId(cursorTile.x, cursorTile.y, cursorTile.floor),
                                 CCharacterCommon::Present));
}

std::int32_t GuiRTSTSCtrl::refreshHover()
{
    cursorTileValid = false;
    if (gGameMap && gGameMap->isCreated())
    {
        const Editor3DMouseEvent& event = getLast3DEvent();
        (void)collideCursor(event);
        (void)tileUnderCursor(event);
        if (dragActive)
            updateDragPoint(event);
    }
    if (cursorUpdateRequests > 0)
        --cursorUpdateRequests;
    return cursorUpdateRequests;
}

void GuiRTSTSCtrl::setHoveredUnit(RTSUnit* unit)
{
    const std::uint32_t oldId = hoveredUnitId;
    const std::uint32_t newId = unit ? unit->getId() : 0;
    hoveredUnitId = newId;
    if (newId == oldId)
        return;
    const CGC* controller = CGC::get();
    const std::int32_t characterMarkers = controller ? controller->mCharacterMarkersMode : 0;
    const std::int32_t queueMarkers = controller ? controller->mQueueMarkersMode : 0;
    if (unit)
    {
        if (characterMarkers == 1)
            unit->setCombatMarker(unit->getCombatMarkerType());
        if (queueMarkers == 1)
            unit->setCombatQueueMarker(true);
    }
    if (oldId == 0)
        return;
    if (auto* old = dynamic_cast<RTSUnit*>(Sim::lookupObjectById(oldId)))
    {
        if (characterMarkers == 1)
            old->setCombatMarker(old->getCombatMarkerType());
        if (queueMarkers == 1 && old->isCombatQueueMarked())
            old->setCombatQueueMarker(false);
    }
}

// ---- The frame --------------------------------------------------------------------------

void GuiRTSTSCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (!mRenderWorld)
    {
        renderChildren(offset, updateRect);
        return;
    }
    // Without a camera the base draws the children itself, and only them.
    ViewCameraQuery probe;
    const bool hasCamera = queryCamera(probe);
    Parent::onRender(offset, updateRect);
    const std::uint32_t now = Sim::getCurrentTime();
    if (dragPending && now - lastLeftDownTime > 499)
    {
        dragActive = true;
        dragPending = false;
    }
    if (cursorUpdateRequests > 0)
    {
        // The view's own last mouse event: the canvas's may have gone to
        // another control since. A view the mouse never moved over has no
        // event to replay: its stored one stays empty.
        if (mMouseSeen)
        {
            setLast3DEvent(make3DMouseEvent(mLastEvent));
            on3DMouseMove(getLast3DEvent());
        }
        (void)refreshHover();
        updateCursor();
    }
    renderOverheadInfos();
    renderHintLines();
    schedulePathPreview();
    if (hasCamera)
        renderChildren(offset, updateRect);
}

void GuiRTSTSCtrl::schedulePathPreview()
{
    CGC* controller = CGC::get();
    if (!controller || controller->mCurrentCursor != 0 || !controller->mInCombat)
        return;
    auto* character = dynamic_cast<CCharacter*>(controller->getControlledChar());
    if (!character)
        return;
    GuiCanvas* canvas = getRoot();
    GuiControl* under = canvas ? canvas->findHitControl(mLastMousePos) : nullptr;
    const bool overView = under == this || dynamic_cast<GuiPanCtrl*>(under);
    if (character->isWalking() || controller->mCombatTurn.mInitiativeOrder.empty() ||
        !controller->mCombatTurn.isTurnOf(character->getID()) || !overView || cursorTileValid)
    {
        cursorTileValid = false;
        return;
    }
    const std::uint32_t now = Sim::getCurrentTime();
    const Editor3DMouseEvent& event = getLast3DEvent();
    const bool zero = (event.pos.x == 0.0f && event.pos.y == 0.0f && event.pos.z == 0.0f) ||
                      (event.vec.x == 0.0f && event.vec.y == 0.0f && event.vec.z == 0.0f);
    if (now >= lastMoveTime + 300 && !zero && !controller->mCombatPlacement)
    {
        cursorTileValid = tileUnderCursor(event);
        updateCursor();
    }
}

GuiRTSTSCtrl* getPlayGui()
{
    if (gLivePlayViews <= 0)
        return nullptr;
    if (!gPlayGui)
    {
        gPlayGui = dynamic_cast<GuiRTSTSCtrl*>(Sim::lookupObject("PlayGui"));
        if (!gPlayGui)
            Con::errorLine("OMG, can't find a renderer!");
    }
    return gPlayGui;
}

ENGINE_EXPORT_CREATE(GuiRTSTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRTSTSCtrl);
