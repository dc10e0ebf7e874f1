// The river's class record, fields and globals, registration, node editing
// and its script methods.
#include "environment/river.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "scene/sceneManager.h"

namespace
{
constexpr const char* kRiverDoc =
    "@brief A water volume defined by a 3D spline.\n\nUser may control width and depth per node and overall "
    "spline shape in three dimensions.\n\n"
    "%River supports dynamic planar reflections (fullReflect) like all WaterObject classes, but keep in mind "
    "it "
    "is not necessarily a planar surface. For best visual quality a %River should be less reflective the "
    "more it "
    "twists and bends. This caution only applies to %Rivers with fullReflect on.\n\n"
    "@see WaterObject for inherited functionality.\n\n@ingroup Water";

std::int32_t gTypeRiverRefId = -1;
SimObjectRefConsoleBaseType<River> gTypeRiverRef(&gTypeRiverRefId, "TypeRiverRef");

WeakRefPtr<SimSet> gServerRiverSet;
} // namespace

// These switches are shared by all rivers. consoleInit hands their addresses to the console, so a
// script write changes them directly, with no setter run and no river rebuilt.
bool River::smEditorOpen = false;
bool River::smShowWalls = false;
bool River::smShowNodes = false;
bool River::smShowSpline = true;
bool River::smShowRiver = true;
bool River::smWireframe = false;

ConcreteClassRep<River> River::sClassRep("River", "TypeRiver", &WaterObject::sClassRep, "", kRiverDoc,
                                         AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* River::staticGetType()
{
    // The static is built on the first call, and its arguments fetch WaterObject's type first, so
    // the parent type exists before this one whichever caller comes first.
    static EngineAPI::Lasting<EngineClassTypeInfo<River, _Private::_ConcreteClassBase<River>>> sType(
        "River", &EngineExportScope::root(), kRiverDoc, WaterObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* River::getType() const
{
    return staticGetType();
}

// ---- Life ----------------------------------------------------------------------------

River::River()
{
    mNetFlags |= Ghostable | ScopeAlways;
    // Virtual calls made in this body already reach River's own overrides. With mPlacing set, a
    // setTransform that comes out of setObjBox only places the object; it does not go on to move
    // nodes, rebuild and mark bits.
    mPlacing = true;
    // The base class is named on purpose: River::setScale is empty, so a plain setScale would
    // leave the scale untouched.
    SceneObject::setScale(Point3F(1.0f, 1.0f, 1.0f));
    setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    mPlacing = false;
    mReflectNormalUp = false;
    mCustomFlag = 1.0f;
    // Bits raised by the setup above are dropped, so construction alone leaves nothing marked for
    // sending.
    clearDirtyBits(getDirtyMask());
}

River::~River() = default;

void River::initPersistFields()
{
    beginFieldGroup("River");
    addTypedField(
        "SegmentLength", TypeF32, fieldOffset(&River::mSegmentLength),
        "Divide the River lengthwise into segments of this length in meters. These geometric volumes "
        "are used for spacial queries like determining containment.");
    addTypedField("SubdivideLength", TypeF32, fieldOffset(&River::mSubdivideLength),
                  "For purposes of generating the renderable geometry River segments are further subdivided "
                  "such that no quad is of greater width or length than this distance in meters.");
    addTypedField("FlowMagnitude", TypeF32, fieldOffset(&River::mFlowMagnitude),
                  "Magnitude of the force vector applied to dynamic objects within the River.");
    addTypedField("LowLODDistance", TypeF32, fieldOffset(&River::mLowLODDistance),
                  "Segments of the river at this distance in meters or greater will render as a single "
                  "unsubdivided without undulation effects.");
    endFieldGroup("River");

    beginFieldGroup("Internal");
    // Each assignment to Node appends one node, so an object block with four Node lines gives a
    // river of four nodes in the order of the lines. There is no member behind the field;
    // setNodeField does the work.
    addStoragelessField("Node", TypeString, &setNodeField, &getNodeField, "For internal use, do not modify.");
    endFieldGroup("Internal");

    Parent::initPersistFields();
}

void River::consoleInit()
{
    WaterObject::consoleInit();
    constexpr const char* kEditorDoc = "For editor use.\n@ingroup Editors\n";
    Con::addVariable("$River::EditorOpen", TypeBool, &smEditorOpen, kEditorDoc);
    Con::addVariable("$River::showWalls", TypeBool, &smShowWalls, kEditorDoc);
    Con::addVariable("$River::showNodes", TypeBool, &smShowNodes, kEditorDoc);
    Con::addVariable("$River::showSpline", TypeBool, &smShowSpline, kEditorDoc);
    Con::addVariable("$River::showRiver", TypeBool, &smShowRiver, kEditorDoc);
    Con::addVariable("$River::showWireframe", TypeBool, &smWireframe, kEditorDoc);
}

bool River::onAdd()
{
    if (!Parent::onAdd())
        return false;
    updateWorldBox();
    setRenderTransform(getTransform());
    // The parent's onAdd may already have put the object into a scene; the check keeps it from
    // being added twice.
    if (!getSceneManager())
        addToScene();
    if (isServerObject())
    {
        if (SimSet* set = getServerSet())
            set->addObject(this);
    }
    // Nodes read from fields were only appended, so this is where their slices and segments are
    // first built. It follows addToScene so that placeWorldBox finds a scene to notify.
    regenerate();
    return true;
}

void River::onRemove()
{
    if (getSceneManager())
        removeFromScene();
    Parent::onRemove();
}

SimSet* River::getServerSet()
{
    return heldServerSet(gServerRiverSet, "ServerRiverSet");
}

// ---- Fields --------------------------------------------------------------------------

bool River::setNodeField(void* object, const char*, const char* data)
{
    auto* river = static_cast<River*>(static_cast<SimObject*>(object));
    RiverNode node;
    // A text that does not parse adds nothing. appendNode is used rather than addNode because
    // addNode rebuilds the whole river each time; loading 100 nodes this way costs one build, in
    // onAdd.
    if (parseSolidNode(data, "River::setNode", node))
        (void)river->appendNode(node.point, node.width, node.depth, node.normal);
    // The result is false for good and bad texts alike: the node is already in mNodes, and the
    // field system has no value of its own to store.
    return false;
}

const char* River::getNodeField(void*, const char*)
{
    return "";
}

void River::inspectPostApply()
{
    Parent::inspectPostApply();
    // Written as a negated comparison so that a NaN, which fails every comparison, is raised to
    // the minimum as well.
    if (!(mSegmentLength >= kMinSegmentLength))
        mSegmentLength = kMinSegmentLength;
    mSubdivideLength = usedSubdivideLength();
    markDirtyBits(RiverMask | RegenMask);
}

bool River::fieldWriteFilter(InternedString slotName, const char* value)
{
    const char* name = slotName.c_str();
    // writeFieldLines writes the nodes itself, so the generic writer must skip the field or it
    // would be saved twice. The case is ignored, and a null name goes on to the parent because
    // strcasecmp cannot take one.
    if (name && strcasecmp(name, "node") == 0)
        return false;
    return Parent::fieldWriteFilter(slotName, value);
}

void River::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    Parent::writeFieldLines(stream, tabStop);
    (void)stream.write(2, "\r\n");
    writeSolidNodeLines(stream, tabStop, mNodes, SolidNodeFormat::SixDecimals);
}

float River::usedSegmentLength() const
{
    // The field can be written directly with any number, so the limit is applied at each use and
    // not only in the setters. A stored 0.3 is used as 1, and so is a NaN; the stored value stays
    // as it is.
    return mSegmentLength >= kMinSegmentLength ? mSegmentLength : kMinSegmentLength;
}

float River::usedSubdivideLength() const
{
    return mSubdivideLength >= kMinDivisionSize ? mSubdivideLength : kMinDivisionSize;
}

void River::setMetersPerSegment(float meters)
{
    // Too small a value is refused, not raised: 0.5 gives a warning and the former length stays,
    // with no rebuild. setMaxDivisionSize behaves differently and turns 0.1 into 0.25.
    if (!(meters >= kMinSegmentLength))
    {
        Con::warnLine(
            "River::setMetersPerSegment, specified meters (%g) is below the min meters (%g), NOT SET!",
            double(meters), double(kMinSegmentLength));
        return;
    }
    mSegmentLength = meters;
    regenerate();
    markDirtyBits(RiverMask | RegenMask);
}

void River::setMaxDivisionSize(float meters)
{
    mSubdivideLength = meters >= kMinDivisionSize ? meters : kMinDivisionSize;
    regenerate();
    markDirtyBits(RiverMask | RegenMask);
}

// ---- Nodes ---------------------------------------------------------------------------

void River::nodesChanged()
{
    // Shared tail of the node setters. It rebuilds this side at once and marks the bits that make
    // the change known to the ghosts; a caller that edits mNodes without it leaves slices and
    // segments out of date.
    regenerate();
    markDirtyBits(NodeMask | RegenMask);
}

Point3F River::getNodePosition(std::uint32_t index) const
{
    return mNodes.positionAt(index);
}

void River::setNodePosition(std::uint32_t index, const Point3F& point)
{
    // The list reports whether it took the change. When it did not, nothing is rebuilt and no bits
    // are marked, which holds for the other single-value setters too.
    if (mNodes.setPosition(index, point))
        nodesChanged();
}

std::uint32_t River::addNode(const Point3F& point, float width, float depth, const Point3F& normal)
{
    const std::uint32_t index = appendNode(point, width, depth, normal);
    nodesChanged();
    return index;
}

std::uint32_t River::insertNode(const Point3F& point, float width, float depth, const Point3F& normal,
                                std::uint32_t index)
{
    // The returned position is where the node really went, which differs from the argument when
    // index is -1 and the node is appended.
    const std::uint32_t at = mNodes.insertNode(SolidNode{point, width, depth, normal}, index);
    nodesChanged();
    return at;
}

void River::setNode(const Point3F& point, float width, float depth, const Point3F& normal,
                    std::uint32_t index)
{
    if (mNodes.setNode(index, SolidNode{point, width, depth, normal}))
        nodesChanged();
}

void River::setNodeWidth(std::uint32_t index, float width)
{
    if (mNodes.setWidth(index, width, kMinNodeSize, kMaxNodeWidth))
        nodesChanged();
}

float River::getNodeWidth(std::uint32_t index) const
{
    return mNodes.widthAt(index);
}

void River::setNodeDepth(std::uint32_t index, float depth)
{
    // Works like setNodeWidth, but marks RiverMask as well, so it cannot simply end in
    // nodesChanged.
    if (!mNodes.setDepth(index, depth, kMinNodeSize, kMaxNodeDepth))
        return;
    regenerate();
    markDirtyBits(RiverMask | NodeMask | RegenMask);
}

float River::getNodeDepth(std::uint32_t index) const
{
    return mNodes.depthAt(index);
}

void River::setNodeNormal(std::uint32_t index, const Point3F& normal)
{
    if (mNodes.setNormal(index, normal))
        nodesChanged();
}

Point3F River::getNodeNormal(std::uint32_t index) const
{
    return mNodes.normalAt(index);
}

MatrixF River::getNodeTransform(std::uint32_t index) const
{
    return mNodes.transformAt(index);
}

void River::deleteNode(std::uint32_t index)
{
    if (mNodes.eraseNode(index))
        nodesChanged();
}

// Adds without rebuilding, so that many nodes can be added in a row. The caller must run
// regenerate afterwards, as addNode and replaceNodesFromList do; until then the geometry still
// shows the former nodes.
std::uint32_t River::appendNode(const Point3F& point, float width, float depth, const Point3F& normal)
{
    mNodes.push_back(SolidNode{point, width, depth, normal});
    markDirtyBits(NodeMask | RegenMask);
    return mNodes.size() - 1;
}

void River::replaceNodesFromList(const RiverNodeList& list)
{
    mNodes.clear();
    // The loop reads four parallel arrays with one index, so it stops at the number of complete
    // entries and leaves a partly filled tail out.
    const std::uint32_t count = list.completeEntries();
    for (std::uint32_t i = 0; i < count; ++i)
        (void)appendNode(list.positions[i], list.widths[i], list.depths[i], list.normals[i]);
    // One build for the whole list. The bits were already marked by each appendNode, so an empty
    // list marks none.
    regenerate();
}

// Puts the object at the first node with no rotation, then builds the geometry. The order matters:
// placeFromSlices derives the object box from the transform set here. It marks no bits, which is
// left to the callers.
void River::regenerate()
{
    if (mNodes.empty())
        return;
    MatrixF at(true);
    at.setPosition(mNodes[0].point);
    // The base version is called because River::setTransform would move the nodes and call
    // regenerate again, without end.
    SceneObject::setTransform(at);
    buildGeometry();
}

void River::setTransform(const MatrixF& transform)
{
    if (mPlacing)
    {
        Parent::setTransform(transform);
        return;
    }
    // moveAll needs both the former and the new transform, so it must run before the parent
    // overwrites the former one.
    mNodes.moveAll(getWorldTransform(), transform);
    Parent::setTransform(transform);
    // This resets the transform to a pure translation at the first node, so after a turn the
    // object itself holds no rotation; the turn lives on in the node positions.
    regenerate();
    markDirtyBits(NodeMask | RegenMask);
}

// ---- Script methods --------------------------------------------------------------------

namespace
{
void riverRegenerate(River* river)
{
    // regenerate rebuilds this side only, so the bit is marked here to pass the request on to the
    // ghosts.
    river->regenerate();
    river->markDirtyBits(River::RegenMask);
}

void riverSetMetersPerSegment(River* river, float meters)
{
    river->setMetersPerSegment(meters);
}

// The value is accepted and dropped; mBatchSize is not written and nothing is rebuilt.
void riverSetBatchSize(River*, float) {}

void riverSetNodeDepth(River* river, std::int32_t index, float meters)
{
    // A negative index wraps round to a huge one, -1 becoming 4294967295, and it is then up to the
    // node list's answer in setNodeDepth whether anything changes.
    river->setNodeDepth(std::uint32_t(index), meters);
}

void riverSetMaxDivisionSize(River* river, float meters)
{
    river->setMaxDivisionSize(meters);
}
} // namespace

ENGINE_SCRIPT_METHOD0(River, regenerate, riverRegenerate, "virtual void regenerate()",
                      "Intended as a helper to developers and editor scripts.\nForce River to recreate its "
                      "geometry.");
ENGINE_SCRIPT_METHOD(River, setMetersPerSegment, riverSetMetersPerSegment,
                     "virtual void setMetersPerSegment( F32 meters )",
                     "Intended as a helper to developers and editor scripts.\n@see SegmentLength field.");
ENGINE_SCRIPT_METHOD(
    River, setBatchSize, riverSetBatchSize, "virtual void setBatchSize( F32 meters )",
    "Intended as a helper to developers and editor scripts.\nBatchSize is not currently used.");
ENGINE_SCRIPT_METHOD(River, setNodeDepth, riverSetNodeDepth,
                     "virtual void setNodeDepth( S32 idx, F32 meters )",
                     "Intended as a helper to developers and editor scripts.\nSets the depth in meters of a "
                     "particular node.");
ENGINE_SCRIPT_METHOD(River, setMaxDivisionSize, riverSetMaxDivisionSize,
                     "virtual void setMaxDivisionSize( F32 meters )",
                     "Intended as a helper to developers and editor scripts.\n@see SubdivideLength field.");

ENGINE_EXPORT_CREATE(River);
ENGINE_EXPORT_STATIC_GET_TYPE(River);
