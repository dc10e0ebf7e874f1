// The decal road's class record, fields and globals, registration, node
// editing, the delayed update, terrain changes and its script methods.
#include "environment/decalRoad.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/stream/stream.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "math/mathUtils.h"
#include "scene/sceneContainer.h"
#include "terrain/terrData.h"

namespace
{
constexpr const char* kDecalRoadDoc =
    "@brief A strip shaped decal defined by spine nodes which clips against Terrain objects.\n\n"
    "DecalRoad is for representing a road or path ( or other inventive things ) across a TerrainBlock. It "
    "renders as a decal and is therefore only for features that do not need geometric depth.\n\n"
    "The Material assigned to DecalRoad should tile vertically.\n\n@ingroup Terrain";
constexpr const char* kEditorGlobalDoc = "For use by the Decal Editor.\n\n@ingroup Editors\n";
/// Node texts beyond this size (metres) are refused: the spline's squares
/// of them must stay finite.
constexpr float kMaxNodeValue = 1.0e7f;

// Set as a constant before any constructor runs, so an id stored through this address during
// start-up is not overwritten.
std::int32_t gTypeDecalRoadRefId = -1;
SimObjectRefConsoleBaseType<DecalRoad> gTypeDecalRoadRef(&gTypeDecalRoadRefId, "TypeDecalRoadRef");

using RoadTerrainDelegate = Delegate<void(std::uint32_t, TerrainBlock*, const Point2I&, const Point2I&)>;

// Weak, so that a set deleted elsewhere leaves null here instead of a dangling pointer.
WeakRefPtr<SimSet> gServerDecalRoadSet;

Box3F emptyRoadRect()
{
    // Minimum above maximum on each axis marks a rectangle that has collected nothing yet;
    // isEmptyRoadRect looks for exactly that.
    const float big = std::numeric_limits<float>::max();
    return Box3F(big, big, big, -big, -big, -big);
}

bool isEmptyRoadRect(const Box3F& box)
{
    // The comparisons are strict, so a box of zero size counts as a real change and not as empty.
    return box.minExtents.x > box.maxExtents.x || box.minExtents.y > box.maxExtents.y ||
           box.minExtents.z > box.maxExtents.z;
}

float parsedFloat(const char* text)
{
    // Missing or unreadable text gives 0, which setTextureLength then raises to its minimum.
    return text ? static_cast<float>(std::atof(text)) : 0.0f;
}
} // namespace

bool DecalRoad::smEditorOpen = false;
bool DecalRoad::smWireframe = true;
bool DecalRoad::smShowBatches = false;
bool DecalRoad::smDiscardAll = false;
bool DecalRoad::smShowSpline = true;
bool DecalRoad::smShowRoad = true;
// Milliseconds between an edit and its update. scheduleUpdate treats a negative value from script
// as 0.
std::int32_t DecalRoad::smUpdateDelay = 500;

ConcreteClassRep<DecalRoad> DecalRoad::sClassRep("DecalRoad", "TypeDecalRoad", &SceneObject::sClassRep, "",
                                                 kDecalRoadDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* DecalRoad::staticGetType()
{
    // Created on the first call; asking for SceneObject's type in the arguments makes sure the
    // parent's type exists first.
    static EngineAPI::Lasting<EngineClassTypeInfo<DecalRoad, _Private::_ConcreteClassBase<DecalRoad>>> sType(
        "DecalRoad", &EngineExportScope::root(), kDecalRoadDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DecalRoad::getType() const
{
    return staticGetType();
}

// ---- Life ----------------------------------------------------------------------------

DecalRoad::DecalRoad() : mTerrainUpdateRect(emptyRoadRect())
{
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= Ghostable;
}

DecalRoad::~DecalRoad() = default;

void DecalRoad::initPersistFields()
{
    beginFieldGroup("DecalRoad");
    addTypedField("material", TypeMaterialName, fieldOffset(&DecalRoad::mMaterial),
                  "Material used for rendering.");
    // The setter stores the value itself and returns false, so the field system does not write the
    // raw number over the clamped one.
    addGuardedField("textureLength", TypeF32, fieldOffset(&DecalRoad::mTextureLength), &setTextureLengthField,
                    nullptr, "The length in meters of textures mapped to the DecalRoad");
    addGuardedField(
        "breakAngle", TypeF32, fieldOffset(&DecalRoad::mBreakAngle), &setBreakAngleField, nullptr,
        "Angle in degrees - DecalRoad will subdivided the spline if its curve is greater than this "
        "threshold.");
    // A plain typed field: the raw number is stored first and onStaticModified brings it into
    // range afterwards.
    addTypedField("renderPriority", TypeS32, fieldOffset(&DecalRoad::mRenderPriority),
                  "DecalRoad(s) are rendered in descending renderPriority order.");
    endFieldGroup("DecalRoad");

    beginFieldGroup("Internal");
    // Has no member behind it. Each assignment appends one node, so a run of such lines in a saved
    // object rebuilds the list in order.
    addStoragelessField("node", TypeString, &setNodeField, &getNodeField, "Do not modify, for internal use.");
    endFieldGroup("Internal");

    Parent::initPersistFields();
}

void DecalRoad::consoleInit()
{
    // The variables are bound by address, so a script assignment changes the static directly; a
    // new updateDelay, for instance, counts from the next scheduled update.
    Con::addVariable("$DecalRoad::EditorOpen", TypeBool, &smEditorOpen, kEditorGlobalDoc);
    Con::addVariable("$DecalRoad::wireframe", TypeBool, &smWireframe, kEditorGlobalDoc);
    Con::addVariable("$DecalRoad::showBatches", TypeBool, &smShowBatches, kEditorGlobalDoc);
    Con::addVariable("$DecalRoad::discardAll", TypeBool, &smDiscardAll, kEditorGlobalDoc);
    Con::addVariable("$DecalRoad::showSpline", TypeBool, &smShowSpline, kEditorGlobalDoc);
    Con::addVariable("$DecalRoad::showRoad", TypeBool, &smShowRoad, kEditorGlobalDoc);
    Con::addVariable("$DecalRoad::updateDelay", TypeS32, &smUpdateDelay, kEditorGlobalDoc);
}

bool DecalRoad::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The override ignores transforms from outside; this one is the road's own.
    SceneObject::setTransform(MatrixF(true));
    if (isServerObject())
    {
        setGlobalBounds();
        updateWorldBox();
    }
    setRenderTransform(getTransform());
    if (!getSceneManager())
        addToScene();
    if (isServerObject())
        if (SimSet* set = getServerSet())
            set->addObject(this);
    // Both server and client copies subscribe to this one static signal; onTerrainChanged sorts
    // out which terrain concerns which copy.
    TerrainBlock::smUpdateSignal.subscribe(
        RoadTerrainDelegate::fromMethod<&DecalRoad::onTerrainChanged>(this), 0.5f);
    mSubscribed = true;
    if (isClientObject())
        initMaterial();
    // Edges come first and geometry second, as in each function here that does both. This also
    // picks up nodes that were appended by the field setter before registration.
    regenerateEdges();
    rebuildGeometry();
    return true;
}

void DecalRoad::onRemove()
{
    mMatInst.reset();
    // An equal delegate is built again to find the subscription. Left in place, the signal would
    // go on calling a road that has been removed.
    if (mSubscribed)
        TerrainBlock::smUpdateSignal.removeDelegate(
            RoadTerrainDelegate::fromMethod<&DecalRoad::onTerrainChanged>(this));
    mSubscribed = false;
    // The queued event targets this object, so it is cancelled before the road goes away; -1
    // stands for no event.
    if (mUpdateEventId != -1)
        Sim::cancelQueuedEvent(std::uint32_t(mUpdateEventId));
    mUpdateEventId = -1;
    if (getSceneManager())
        removeFromScene();
    Parent::onRemove();
}

SimSet* DecalRoad::getServerSet()
{
    return heldServerSet(gServerDecalRoadSet, "ServerDecalRoadSet");
}

// ---- Fields --------------------------------------------------------------------------

bool DecalRoad::setNodeField(void* object, const char*, const char* data)
{
    // The void pointer holds a SimObject, so it is cast back to that type first and then down to
    // DecalRoad, which lets the compiler apply any base class offset.
    auto* road = static_cast<DecalRoad*>(static_cast<SimObject*>(object));
    float v[4];
    // All four numbers are required: "1 2 3" parses three and is refused without a message. Text
    // after the fourth number is ignored.
    if (!data || std::sscanf(data, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    for (float value : v)
    {
        // %f also accepts words such as nan and inf, so a successful parse does not yet mean a
        // usable number.
        if (!std::isfinite(value) || std::fabs(value) > kMaxNodeValue)
        {
            Con::errorLine(
                "DecalRoad::setNode - bad node \"%s\": four finite numbers (x y z width) of at most "
                "%g expected",
                data, double(kMaxNodeValue));
            return false;
        }
    }
    (void)road->appendNode(Point3F(v[0], v[1], v[2]), v[3]);
    // The node is already stored, so nothing is left for the field system to write. Appending
    // starts no update either: for an object being loaded, onAdd builds the edges once after the
    // last node.
    return false;
}

const char* DecalRoad::getNodeField(void*, const char*)
{
    // One string cannot stand for the whole list; the nodes are saved by writeFieldLines instead.
    return "";
}

bool DecalRoad::setTextureLengthField(void* object, const char*, const char* data)
{
    static_cast<DecalRoad*>(static_cast<SimObject*>(object))->setTextureLength(parsedFloat(data));
    return false;
}

bool DecalRoad::setBreakAngleField(void* object, const char*, const char* data)
{
    static_cast<DecalRoad*>(static_cast<SimObject*>(object))->setBreakAngle(parsedFloat(data));
    return false;
}

void DecalRoad::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    if (slotName && strcasecmp(slotName, "renderPriority") == 0)
    {
        // Runs after the parent has handled the change and replaces the stored number. Anything
        // below 2, including text that is no number, becomes 1; "7" stays 7 and values too large
        // for 32 bits stop at 2147483647.
        const long value = newValue ? std::strtol(newValue, nullptr, 10) : 0;
        mRenderPriority =
            value < 2 ? 1 : std::int32_t(std::min<long>(value, std::numeric_limits<std::int32_t>::max()));
    }
}

void DecalRoad::inspectPostApply()
{
    Parent::inspectPostApply();
    // Marks the change at once, without the delay that scheduleUpdate applies to node edits.
    markDirtyBits(DecalRoadMask);
}

bool DecalRoad::fieldWriteFilter(InternedString slotName, const char* value)
{
    const char* name = slotName.c_str();
    // Keeps the storageless field out of the ordinary field output, because writeFieldLines writes
    // one line for each node itself.
    if (name && strcasecmp(name, "node") == 0)
        return false;
    return Parent::fieldWriteFilter(slotName, value);
}

void DecalRoad::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    Parent::writeFieldLines(stream, tabStop);
    (void)stream.write(2, "\r\n");
    char line[512];
    for (const RoadNode& node : mNodes)
    {
        for (std::uint32_t i = 0; i < tabStop; ++i)
            (void)stream.write(3, "   ");
        // The order x, y, z, width is the one setNodeField parses. %f writes six decimals, so
        // finer differences are lost in a saved file.
        const int length = std::snprintf(line, sizeof(line), "Node = \"%f %f %f %f\";", double(node.point.x),
                                         double(node.point.y), double(node.point.z), double(node.width));
        // snprintf returns the length it wanted, which may exceed the buffer; the cap at 511 keeps
        // the write inside what was really stored.
        if (length > 0)
            (void)stream.write(std::uint32_t(std::min<int>(length, int(sizeof(line)) - 1)), line);
        (void)stream.write(2, "\r\n");
    }
}

// ---- Nodes ---------------------------------------------------------------------------

bool DecalRoad::getClosestNode(const Point3F& point, std::uint32_t& index) const
{
    // With no nodes the caller's index is left untouched, so it may be used only when the result
    // is true.
    if (mNodes.empty())
        return false;
    float best = std::numeric_limits<float>::max();
    for (std::uint32_t i = 0; i < mNodes.size(); ++i)
    {
        const float distance = (mNodes[i].point - point).lenSquared();
        // Squared distances order the nodes just as real ones would and save the square root. The
        // strict comparison keeps the lower index when two nodes are equally near.
        if (distance < best)
        {
            best = distance;
            index = i;
        }
    }
    return true;
}

bool DecalRoad::containsPoint(const Point3F& point, std::int32_t* node) const
{
    // When a client copy can be reached from here, its edges are tested in place of this object's
    // own.
    const auto* client = dynamic_cast<const DecalRoad*>(getClientObject());
    const DecalRoad* road = client ? client : this;
    const Vector<RoadEdge>& edges = road->mEdges;
    if (edges.size() <= 1)
        return false;
    const Point2F at(point.x, point.y);
    // Neighbouring edges span one quad each, so three edges give two quads. Writing the condition
    // as i + 1 avoids an unsigned underflow.
    for (std::uint32_t i = 0; i + 1 < edges.size(); ++i)
    {
        const RoadEdge& a = edges[i];
        const RoadEdge& b = edges[i + 1];
        // The corners go round the outline, left and right of one edge and then right and left of
        // the next; another order would make the quad cross itself. Height is dropped, so a point
        // far above the road still counts as on it.
        const Point2F quad[4] = {
            Point2F(a.leftPoint.x, a.leftPoint.y), Point2F(a.rightPoint.x, a.rightPoint.y),
            Point2F(b.rightPoint.x, b.rightPoint.y), Point2F(b.leftPoint.x, b.leftPoint.y)};
        if (MathUtils::pointInQuad2D(quad, at))
        {
            if (node)
                *node = a.parentNode;
            return true;
        }
    }
    return false;
}

Point3F DecalRoad::getNodePosition(std::uint32_t index) const
{
    // The origin returned for a bad index can also be a real position; getNodeWidth answers -1
    // there, which tells the two apart more clearly.
    return index < mNodes.size() ? mNodes[index].point : Point3F(0.0f, 0.0f, 0.0f);
}

float DecalRoad::getNodeWidth(std::uint32_t index) const
{
    return index < mNodes.size() ? mNodes[index].width : -1.0f;
}

void DecalRoad::nodesChanged()
{
    // The edges follow the edit at once, so queries on this object see it. Telling the clients
    // waits for the delayed update, which gathers a burst of edits into one.
    regenerateEdges();
    scheduleUpdate(NodeChangeMask);
}

void DecalRoad::setNodePosition(std::uint32_t index, const Point3F& point)
{
    if (index >= mNodes.size())
        return;
    mNodes[index].point = point;
    nodesChanged();
}

void DecalRoad::setNodeWidth(std::uint32_t index, float width)
{
    if (index >= mNodes.size())
        return;
    mNodes[index].width = width;
    nodesChanged();
}

std::uint32_t DecalRoad::insertNode(const Point3F& point, float width, std::int32_t index)
{
    RoadNode node;
    node.point = point;
    node.width = width;
    // With four nodes, index 2 puts the new node at 2 and moves the old one to 3, while 4, 9 and
    // -1 all append and return 4.
    std::uint32_t at = mNodes.size();
    // An index past the count appends, as -1 does.
    if (index >= 0 && std::uint32_t(index) < mNodes.size())
        at = std::uint32_t(index);
    mNodes.insert(at, node);
    nodesChanged();
    return at;
}

std::uint32_t DecalRoad::addNode(const Point3F& point, float width)
{
    // The same as appendNode followed by a refresh; use appendNode for many nodes and refresh once
    // at the end.
    const std::uint32_t index = appendNode(point, width);
    nodesChanged();
    return index;
}

std::uint32_t DecalRoad::appendNode(const Point3F& point, float width)
{
    RoadNode node;
    node.point = point;
    node.width = width;
    mNodes.push_back(node);
    return mNodes.size() - 1;
}

void DecalRoad::deleteNode(std::uint32_t index)
{
    // The index is unsigned, so a -1 from a caller arrives as a huge number and is refused here.
    if (index >= mNodes.size())
        return;
    mNodes.erase(index);
    nodesChanged();
}

void DecalRoad::setTextureLength(float length)
{
    // Written so that NaN is raised too.
    if (!(length >= kMinTextureLength))
        length = kMinTextureLength;
    // Compared after the minimum is applied, so a second value that is too small changes nothing
    // and schedules nothing.
    if (length == mTextureLength)
        return;
    mTextureLength = length;
    regenerateEdges();
    scheduleUpdate(DecalRoadMask | ReClipMask);
}

void DecalRoad::setBreakAngle(float angle)
{
    mBreakAngle = angle;
    regenerateEdges();
    // ReClipMask is the bit that makes runUpdate rebuild the geometry on this copy when the delay
    // is over.
    scheduleUpdate(DecalRoadMask | GenEdgesMask | ReClipMask);
}

void DecalRoad::replaceNodesFromList(const DecalRoadNodeList& list)
{
    // Replaces the whole list and rebuilds at once, without scheduling an update or marking bits.
    mNodes.clear();
    // Stops at the shorter list: five positions with three widths give three nodes.
    for (std::uint32_t i = 0; i < list.positions.size() && i < list.widths.size(); ++i)
        (void)appendNode(list.positions[i], list.widths[i]);
    regenerateEdges();
    rebuildGeometry();
}

// ---- The delayed update and terrain changes --------------------------------------------

void DecalRoad::scheduleUpdate(std::uint32_t mask)
{
    // Clamped before the conversion, since a negative delay would turn into an enormous unsigned
    // one.
    const std::uint32_t delay = std::uint32_t(std::max(smUpdateDelay, 0));
    // Each new request restarts the wait. With a delay of 500, edits at 0 and 300 ms lead to a
    // single update at 800 ms that carries the bits of both.
    if (mUpdateEventId != -1 && Sim::isEventPending(std::uint32_t(mUpdateEventId)))
    {
        // The replaced update's bits still have to reach the clients.
        mask |= mPendingUpdateMask;
        Sim::cancelQueuedEvent(std::uint32_t(mUpdateEventId));
    }
    mUpdateEventId = -1;
    mPendingUpdateMask = 0;
    // An unregistered road queues nothing; onAdd builds its edges and geometry later.
    if (!isProperlyAdded())
        return;
    const std::uint32_t id =
        Sim::queueEvent(this, new DecalRoadUpdateEvent(mask, delay), Sim::getCurrentTime() + delay);
    // An id of 0 means that nothing was queued, so the fields keep the idle values set above.
    if (id == 0)
        return;
    mUpdateEventId = std::int32_t(id);
    mPendingUpdateMask = mask;
}

void DecalRoadUpdateEvent::process(SimObject* object)
{
    if (auto* road = dynamic_cast<DecalRoad*>(object))
        road->runUpdate(mMask);
}

void DecalRoad::runUpdate(std::uint32_t mask)
{
    // Cleared before any work, so that a request made from here on queues a new event and does not
    // try to replace the one now running.
    mUpdateEventId = -1;
    mPendingUpdateMask = 0;
    markDirtyBits(mask);
    if (!isProperlyAdded())
        return;
    // The setters regenerate the edges when they are called, but a terrain change is queued
    // without doing so, and it is caught up here.
    if (mask & TerrainChangedMask)
        regenerateEdges();
    if (mask & ReClipMask)
        rebuildGeometry();
}

void DecalRoad::clearTerrainUpdateRect()
{
    mTerrainUpdateRect = emptyRoadRect();
}

void DecalRoad::onTerrainChanged(std::uint32_t, TerrainBlock* terrain, const Point2I& min, const Point2I& max)
{
    if (!terrain)
        return;
    // The static signal reports server and client terrains alike. Each road copy reacts only to a
    // terrain on its own side, otherwise a game hosting both would handle every change twice.
    if (isServerObject() && terrain->isServerObject())
    {
        scheduleUpdate(TerrainChangedMask);
        return;
    }
    if (!isClientObject() || !terrain->isClientObject())
        return;
    const float square = terrain->getSquareSize();
    const Point3F origin = terrain->getPosition();
    const float big = std::numeric_limits<float>::max();
    // Grid squares widened to floats: a whole-terrain rectangle stays finite.
    const Box3F changed(float(min.x) * square + origin.x, float(min.y) * square + origin.y, -big,
                        float(max.x) * square + origin.x, float(max.y) * square + origin.y, big);
    // The client only collects the union of the changed areas here and rebuilds nothing;
    // clearTerrainUpdateRect empties the collection again.
    if (isEmptyRoadRect(mTerrainUpdateRect))
        mTerrainUpdateRect = changed;
    else
        mTerrainUpdateRect.extend(changed);
}

// ---- Script methods --------------------------------------------------------------------

namespace
{
void decalRoadRegenerate(DecalRoad* road)
{
    // Works at once and bypasses the delay. An update already queued is not cancelled and still
    // runs later.
    road->regenerateEdges();
    road->rebuildGeometry();
    road->markDirtyBits(DecalRoad::NodeChangeMask);
}

void decalRoadPostApply(DecalRoad* road)
{
    // Takes the same path as an edit in the inspector, so scripts that set fields directly can
    // have them sent.
    road->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_METHOD0(
    DecalRoad, regenerate, decalRoadRegenerate, "virtual void regenerate()",
    "Intended as a helper to developers and editor scripts.\nForce DecalRoad to update it's "
    "spline and reclip geometry.");
ENGINE_SCRIPT_METHOD0(
    DecalRoad, postApply, decalRoadPostApply, "virtual void postApply()",
    "Intended as a helper to developers and editor scripts.\nForce trigger an "
    "inspectPostApply. This will transmit the material and other fields ( not including nodes "
    ") to client objects.");

ENGINE_EXPORT_CREATE(DecalRoad);
ENGINE_EXPORT_STATIC_GET_TYPE(DecalRoad);
