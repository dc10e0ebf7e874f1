// Portals: geometry, classification from the connections, the traversal
// through the portal polygon, the passability fields and the ghost update.
#include "qnr/level/portal.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <utility>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/zones/sceneRootZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

namespace
{
// Decides which zones can be seen through a flat opening and narrows the view to it. Connecting or
// disconnecting a space runs classify, which sorts the connected spaces by the side of the plane
// their position is on and links or unlinks the outdoor root zone. During culling, traverseZones
// stops at a portal hidden by an occluder, while traverseConnectedZones checks entry side,
// passability and camera position before it clips the polygon and walks on to the far side. Plane
// and polygon are cached: moves and shape changes set a dirty flag, and updateGeometry rebuilds
// them on the next request.
constexpr const char* kPortalDoc = "@brief An object that provides a \"window\" into a zone, allowing a "
                                   "viewer to see what's rendered in the "
                                   "zone.\n\n@ingroup enviroMisc";
/// Points closer to a portal plane than this count as front.
constexpr float kSideEpsilon = 0.005f;

Portal::Side opposite(Portal::Side side)
{
    return side == Portal::FrontSide ? Portal::BackSide : Portal::FrontSide;
}

/// +1 in front of the plane, -1 behind it, 0 within 0.005 of it.
int sideOfPoint(const Plane3F& plane, const Point3F& point)
{
    const float distance = plane.distToPlane(point);
    return distance >= kSideEpsilon ? 1 : (distance <= -kSideEpsilon ? -1 : 0);
}
} // namespace

ConcreteClassRep<Portal> Portal::sClassRep("Portal", "TypePortal", &Zone::sClassRep, "3D",
                                           "A portal that connects zones and lets the view through.",
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Portal::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Portal, _Private::_ConcreteClassBase<Portal>>> sType(
        "Portal", &EngineExportScope::root(), kPortalDoc, Zone::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Portal::getType() const
{
    return staticGetType();
}

void Portal::registerFields()
{
    beginFieldGroup("Zoning");
    addGuardedField("frontSidePassable", TypeBool, fieldOffset(&Portal::mPassable),
                    &setPassableField<FrontSide>, nullptr,
                    "Whether one can view through the front-side of the portal.");
    // The offset of mPassable plus one byte is its second element, BackSide, as a bool takes one
    // byte here. The field order therefore depends on FrontSide being 0 and BackSide 1.
    addGuardedField("backSidePassable", TypeBool, fieldOffset(&Portal::mPassable) + 1,
                    &setPassableField<BackSide>, nullptr,
                    "Whether one can view through the back-side of the portal.");
    endFieldGroup("Zoning");
    Parent::registerFields();
}

template <Portal::Side side>
bool Portal::setPassableField(void* object, const char*, const char* data)
{
    // The void pointer is turned back into a SimObject first and only then into a Portal, so that
    // the compiler can adjust the address between base and derived class. Null text reads as an
    // empty string.
    static_cast<Portal*>(static_cast<SimObject*>(object))
        ->setSidePassable(side, EngineAPI::textToBool(data ? data : ""));
    // setSidePassable has already stored the value and marked the update, so false tells the field
    // system not to write the member itself.
    return false;
}

Portal::Portal()
{
    setScale(Point3F(1.0f, 0.25f, 1.0f));
    setZoneKind(false);
}

Portal::~Portal()
{
    // A portal deleted while still in a scene must not stay in the outdoor
    // zone's list.
    if (mClassification == ExteriorPortal)
        if (SceneRootZone* root = getRootZone())
            root->disconnectZoneSpace(this);
}

SceneRootZone* Portal::getRootZone() const
{
    // The portal's own zone manager is tried first; without one, the scene's manager is asked. The
    // result is null when neither leads to a root zone, and callers test for that.
    if (SceneZoneSpaceManager* zones = getZoneManager())
        return zones->getRootZone();
    SceneManager* scene = getSceneManager();
    SceneZoneSpaceManager* zones = scene ? scene->getZoneManager() : nullptr;
    return zones ? zones->getRootZone() : nullptr;
}

String Portal::describeClass() const
{
    // Indexed by the Classification value, so the names must stay in the enum's order, 0 to 2.
    static const char* const kNames[] = {"|InvalidPortal", "|InteriorPortal", "|ExteriorPortal"};
    return Parent::describeClass() + kNames[mClassification];
}

ColorI Portal::getEditorWireColor() const
{
    switch (mClassification)
    {
    case InteriorPortal:
        return ColorI(128, 128, 0, 255);
    case ExteriorPortal:
        return ColorI(0, 128, 128, 255);
    default:
        return ColorI(255, 255, 255, 255);
    }
}

void Portal::setSidePassable(Side side, bool passable)
{
    // Setting the current value again does nothing, so it causes no network traffic.
    if (mPassable[side] == passable)
        return;
    mPassable[side] = passable;
    if (isServerObject())
        markDirtyBits(PassabilityMask);
}

// Leaves a passability field out of the saved object when its value is true, since both sides
// start as passable. "1", "2.5" and "TRUE" are dropped this way; "0", "false" and an empty string
// go on to the parent's filter.
bool Portal::fieldWriteFilter(InternedString slotName, const char* value)
{
    const char* name = slotName.c_str();
    if (name && (strcasecmp(name, "frontSidePassable") == 0 || strcasecmp(name, "backSidePassable") == 0))
    {
        const char* text = value ? value : "";
        char* end = nullptr;
        const double number = std::strtod(text, &end);
        // The whole text must be a number: "1x" stops at the x and does not count.
        const bool isNumber = end != text && *end == '\0';
        if (strcasecmp(text, "true") == 0 || (isNumber && number != 0.0))
            return false;
    }
    return Parent::fieldWriteFilter(slotName, value);
}

std::uint32_t Portal::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // Both flags go into every update regardless of the mask; PassabilityMask serves to get an
    // update sent. unpackUpdate must read them in the same order, front then back.
    stream->writeFlag(mPassable[FrontSide]);
    stream->writeFlag(mPassable[BackSide]);
    return retMask;
}

void Portal::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    mPassable[FrontSide] = stream->readFlag();
    mPassable[BackSide] = stream->readFlag();
}

void Portal::onRemovedFromScene()
{
    // Tested before disconnectAllZoneSpaces, because that call classifies again and may change
    // mClassification, after which the root zone would no longer be told. The root is also looked
    // up through the managers, hence before the parent's removal.
    if (mClassification == ExteriorPortal)
        if (SceneRootZone* root = getRootZone())
            root->disconnectZoneSpace(this);
    disconnectAllZoneSpaces();
    Parent::onRemovedFromScene();
}

void Portal::setTransform(const MatrixF& transform)
{
    // Only marks the cache; the cost of rebuilding is paid once, at the next request, however
    // often the portal moves in between.
    mIsGeometryDirty = true;
    Parent::setTransform(transform);
}

// ---- Geometry ----------------------------------------------------------------

void Portal::onPolyhedronChanged()
{
    mIsGeometryDirty = true;
    Parent::onPolyhedronChanged();
}

void Portal::updateGeometry()
{
    if (!mIsGeometryDirty)
        return;
    const MatrixF& transform = getTransform();
    const Point3F& scale = getScale();
    const Point3F origin = transform.getPosition();
    const Point3F right = transform.getColumn3F(0) * (scale.x * 0.5f);
    const Point3F up = transform.getColumn3F(2) * (scale.z * 0.5f);
    // The corners run around the rectangle, so they can serve directly as a polygon. Scale y plays
    // no part, as the portal plane cuts the slab through its middle.
    const Point3F corners[4] = {origin + right - up, origin - right - up, origin - right + up,
                                origin + right + up};
    // Unrotated with scale (1, 0.25, 1), the two edges are (1, 0, 0) and (0, 0, 1), and their
    // cross product is (0, -1, 0): the front faces local -Y. Swapping the operands would swap
    // front and back everywhere. With the portal at (0, 10, 0) the plane constant is 10, so a
    // point at (0, 4, 0) lies 6 in front.
    Point3F normal = mCross(corners[0] - corners[1], corners[2] - corners[1]);
    normal.normalizeSafe();
    mPortalPlane = Plane3F(normal.x, normal.y, normal.z, -mDot(normal, corners[1]));

    mPortalPolygon.setSize(0);
    if (usesDefaultBox())
    {
        for (const Point3F& corner : corners)
            mPortalPolygon.push_back(corner);
    }
    else
    {
        const PolyhedronImpl& shape = getPolyhedron();
        // A plane crosses an edge in at most one point, so the edge count is a sufficient buffer
        // size; it is cut down to the real count afterwards. The plane here is local y = 0.
        mPortalPolygon.setSize(shape.getNumEdges());
        const std::uint32_t count =
            mPortalPolygon.empty()
                ? 0
                : shape.intersectPlane(Plane3F(0, 1, 0, 0), mPortalPolygon.address(), mPortalPolygon.size());
        mPortalPolygon.setSize(count);
        for (Point3F& point : mPortalPolygon)
        {
            // The intersection is in unscaled local space, so scale has to be applied before the
            // transform takes the point into the world.
            point = Point3F(point.x * scale.x, point.y * scale.y, point.z * scale.z);
            transform.mulP(point);
        }
    }
    mIsGeometryDirty = false;
}

const Vector<Point3F>& Portal::getPortalPolygon()
{
    // The returned reference is to the cached member, so its contents change when a later request
    // rebuilds the geometry.
    updateGeometry();
    return mPortalPolygon;
}

const Plane3F& Portal::getPortalPlane()
{
    updateGeometry();
    return mPortalPlane;
}

Portal::Side Portal::getSideOfPoint(const Point3F& point)
{
    // Unlike sideOfPoint, this has no neutral result: a point at -0.003 counts as front, so each
    // space and each camera position gets exactly one side.
    return getPortalPlane().distToPlane(point) <= -kSideEpsilon ? BackSide : FrontSide;
}

void Portal::renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat)
{
    if (overrideMat)
        return;
    GFXDevice* device = GFXDevice::get();
    if (device && state)
    {
        updateGeometry();
        // A camera within 0.005 of the plane gives 0 and is drawn with the brighter tint used for
        // the back. updateGeometry has to run first, as the plane member is read directly.
        const bool inFront = sideOfPoint(mPortalPlane, state->getCameraFrustum().getPosition()) == 1;
        ColorI fill(255, 255, 255, 45);
        if (mClassification == InteriorPortal)
            fill = inFront ? ColorI(128, 128, 0, 45) : ColorI(255, 255, 0, 45);
        else if (mClassification == ExteriorPortal)
            fill = inFront ? ColorI(0, 128, 128, 45) : ColorI(0, 255, 255, 45);
        if (!mPortalPolygon.empty())
        {
            GFXStateBlockSpec spec = getEditorStateBlock();
            GFXDrawHelper* draw = device->getDrawHelper();
            draw->drawPolygon(spec, mPortalPolygon.address(), mPortalPolygon.size(), fill);
            spec.fillMode = GFXFillWireframe;
            draw->drawPolygon(spec, mPortalPolygon.address(), mPortalPolygon.size(), ColorI(255, 0, 0, 255));
        }
    }
    Parent::renderObject(inst, state, overrideMat);
}

// ---- Connections and classification ------------------------------------------

void Portal::classify()
{
    // Sorts the connected spaces by side and derives the classification. With one zone in front
    // the result is ExteriorPortal with FrontSide as interior side; connecting a second zone
    // behind turns it into InteriorPortal and drops the root link.
    updateGeometry();
    SceneManager* scene = getSceneManager();
    if (!scene || !scene->getZoneManager())
        return;
    const Classification previous = mClassification;
    bool sides[2] = {false, false};
    for (const ZoneSpaceConnection* node = getConnections(); node; node = node->next)
        if (!node->space->isRootZone())
            sides[getSideOfPoint(node->space->getPosition())] = true;
    if (sides[FrontSide] && sides[BackSide])
        mClassification = InteriorPortal;
    else if (sides[FrontSide] || sides[BackSide])
    {
        mClassification = ExteriorPortal;
        mInteriorSide = sides[FrontSide] ? FrontSide : BackSide;
    }
    else
        mClassification = InvalidPortal;

    SceneRootZone* root = scene->getZoneManager()->getRootZone();
    if (!root)
        return;
    if (mClassification == ExteriorPortal && previous != ExteriorPortal)
    {
        // The link is made in both directions. The call names SceneZoneSpace explicitly, since the
        // portal's own connectZoneSpace would call classify again from inside classify.
        SceneZoneSpace::connectZoneSpace(root);
        root->connectZoneSpace(this);
    }
    else if (mClassification != ExteriorPortal && previous == ExteriorPortal)
    {
        SceneZoneSpace::disconnectZoneSpace(root);
        root->disconnectZoneSpace(this);
    }
}

void Portal::connectZoneSpace(SceneZoneSpace* other)
{
    // The connection list has to change before classify reads it; the two disconnect methods
    // follow the same order.
    Parent::connectZoneSpace(other);
    classify();
}

void Portal::disconnectZoneSpace(SceneZoneSpace* other)
{
    Parent::disconnectZoneSpace(other);
    classify();
}

void Portal::disconnectAllZoneSpaces()
{
    Parent::disconnectAllZoneSpaces();
    classify();
}

// ---- Traversal ---------------------------------------------------------------

void Portal::traverseZones(ZoneTraversal& traversal, std::uint32_t zoneId)
{
    SceneCullingContext* context = traversal.cullingContext;
    // An empty zone stack means the traversal starts in this portal, so it is not tested against
    // occluders then.
    if (!traversal.zoneStack.empty() && !context->isZoneCullingDisabled())
    {
        const Box3F& box = getWorldBox();
        for (const ZoneRef* ref = getZoneRefHead(); ref; ref = ref->nextInObject)
        {
            // Zones numbered beyond what this context covers have no culling state to look up.
            if (ref->zoneId >= context->getNumZones())
                continue;
            ZoneCullingState& state = context->getZoneState(ref->zoneId);
            if (!state.hasOccluders)
                continue;
            if (!state.sorted)
                state.sortVolumes();
            // Stops at the first volume that is not an occluder, which relies on the sort above
            // placing occluders at the front.
            for (const ZoneCullingState::Node* node = state.volumes; node && node->volume.isOccluder();
                 node = node->next)
            {
                const PlaneSet& planes = node->volume.getPlanes();
                bool hidden = true;
                for (std::uint32_t i = 0; i < planes.getNumPlanes() && hidden; ++i)
                    hidden = planes.getPlanes()[i].classifyBox(box) == 1;
                if (hidden)
                    return;
            }
        }
    }
    Parent::traverseZones(traversal, zoneId);
}

bool Portal::clipToCurrentVolume(ZoneTraversal& traversal, CullingVolume& out)
{
    Point3F buffers[2][kMaxClipPoints];
    std::uint32_t count = mPortalPolygon.size();
    // Clipping a convex polygon by a plane can add one point, so room for one more is required
    // before each cut: 63 points are accepted, 64 are not. The polygon member is read directly, so
    // the caller must have brought the geometry up to date.
    if (count == 0 || count + 1 > kMaxClipPoints)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        buffers[0][i] = mPortalPolygon[i];
    std::uint32_t current = 0;
    const PlaneSet& planes = traversal.getCurrentVolume().getPlanes();
    for (std::uint32_t i = 0; i < planes.getNumPlanes(); ++i)
    {
        if (count + 1 > kMaxClipPoints)
            return false;
        count = SGUtil::clipToPlane(buffers[current], count, planes.getPlanes()[i], buffers[1 - current],
                                    kMaxClipPoints);
        if (count == 0)
            return false;
        // The two buffers take turns as source and target, so current names the latest result,
        // including after the last plane.
        current = 1 - current;
    }
    return traversal.cullingContext->createCullingVolume(buffers[current], count, CullingVolume::Includer,
                                                         out);
}

void Portal::traverseConnectedZones(ZoneTraversal& traversal)
{
    if (mClassification == InvalidPortal)
        return;
    // The last entry is this portal, the one before it the zone the traversal came from, and the
    // third from the end the space before that.
    std::vector<std::uint32_t>& stack = traversal.zoneStack;
    // The camera is inside the portal: everything connected is in view.
    if (stack.size() == 1)
    {
        for (const ZoneSpaceConnection* node = getConnections(); node; node = node->next)
            node->space->traverseZones(traversal);
        return;
    }
    SceneZoneSpaceManager* zones = getZoneManager();
    if (!zones || stack.size() < 2)
        return;
    // Zone 0 is the outdoor zone. It has no meaningful side by position, so the entry side is
    // taken as the one opposite the interior zones.
    const std::uint32_t previousZone = stack[stack.size() - 2];
    SceneZoneSpace* previousSpace = zones->getZoneOwner(previousZone);
    if (!previousSpace)
        return;
    const bool fromOutdoors = previousZone == 0;
    const Side entry = fromOutdoors ? opposite(mInteriorSide) : getSideOfPoint(previousSpace->getPosition());
    if (!mPassable[entry])
        return;

    SceneCullingContext* context = traversal.cullingContext;
    const Point3F camera = context->getCameraFrustum().getPosition();
    const Plane3F& plane = getPortalPlane();
    const float distance = std::fabs(plane.distToPlane(camera));
    // A portal is entered only from the side the camera is on. A camera within 1e-6 of the plane
    // is let through, as its side would be decided by rounding.
    if (distance >= 1e-6f && getSideOfPoint(camera) != entry)
        return;
    const float facing = mDot(plane.getNormal(), context->getViewDirection());
    if (facing > -1e-6f && facing < 1e-6f)
        return;

    // Seen through another portal and then the previous space: some of this
    // portal must lie beyond that one.
    if (stack.size() > 2)
        if (auto* through = dynamic_cast<Portal*>(zones->getZoneOwner(stack[stack.size() - 3])))
        {
            const Side side =
                fromOutdoors ? through->mInteriorSide : through->getSideOfPoint(previousSpace->getPosition());
            const int wanted = side == FrontSide ? 1 : -1;
            const Plane3F& throughPlane = through->getPortalPlane();
            // One polygon point strictly on the wanted side is enough; points within 0.005 of the
            // other portal's plane count for neither side.
            bool beyond = false;
            for (const Point3F& point : mPortalPolygon)
                beyond = beyond || sideOfPoint(throughPlane, point) == wanted;
            if (!beyond)
                return;
        }
    // Matters only for a camera within 1e-6 of the plane: farther away, the side test above has
    // already placed it opposite the interior side.
    if (fromOutdoors && getSideOfPoint(camera) == mInteriorSide)
        return;

    bool pushed = false;
    // Close to the plane the near clip could cut into the opening, so the current volume is kept
    // as it is. With a near distance of 0.1, clipping starts beyond 0.2. The distance is to the
    // infinite plane, not to the polygon.
    if (distance > context->getCameraFrustum().getNearDist() + 0.1f)
    {
        CullingVolume volume;
        if (!clipToCurrentVolume(traversal, volume))
            return;
        traversal.volumeStack.push_back(volume);
        pushed = true;
    }
    if (mClassification == ExteriorPortal && !fromOutdoors)
    {
        if (SceneRootZone* root = zones->getRootZone())
            root->traverseZones(traversal);
    }
    else
    {
        // Skipping previousSpace keeps the walk from turning straight back. Coming from outdoors,
        // this also skips the root zone's own entry in the connection list.
        const Side exit = opposite(entry);
        for (const ZoneSpaceConnection* node = getConnections(); node; node = node->next)
            if (node->space != previousSpace && getSideOfPoint(node->space->getPosition()) == exit)
                node->space->traverseZones(traversal);
    }
    // There is no return between push and pop, so the caller gets its volume stack back unchanged.
    // A new early exit in between would have to pop as well.
    if (pushed)
        traversal.volumeStack.pop_back();
}

// ---- Script interface --------------------------------------------------------

std::int32_t TypePortalRef = -1;

namespace
{
// Takes the address of TypePortalRef, whose constant -1 is set before this constructor runs.
SimObjectRefConsoleBaseType<Portal> gTypePortalRef(&TypePortalRef, "TypePortalRef");

bool portalIsInteriorPortal(Portal* portal)
{
    return portal->isInteriorPortal();
}

bool portalIsExteriorPortal(Portal* portal)
{
    return portal->isExteriorPortal();
}
} // namespace

// Both script queries return the classification left by the last connection change; they do not
// trigger a new one.
ENGINE_SCRIPT_METHOD0(
    Portal, isInteriorPortal, portalIsInteriorPortal, "virtual bool isInteriorPortal()",
    "Test whether the portal connects interior zones only.\n\n@return True if the portal is an "
    "interior portal.");
ENGINE_SCRIPT_METHOD0(
    Portal, isExteriorPortal, portalIsExteriorPortal, "virtual bool isExteriorPortal()",
    "Test whether the portal connects interior zones to the outdoor zone.\n\n@return True if "
    "the portal is an exterior portal.");

ENGINE_EXPORT_CREATE(Portal);
ENGINE_EXPORT_STATIC_GET_TYPE(Portal);
