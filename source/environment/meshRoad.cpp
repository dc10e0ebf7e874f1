// The mesh road's class record, fields and globals, registration, node
// editing and its script methods.
#include "environment/meshRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "scene/sceneManager.h"

namespace
{
// Ties the road to the console, the scene and the network, and turns node edits into geometry. The
// node list is the source of the shape: a setter writes to mNodes, then regenerate rebuilds slices
// and segments and dirty bits are marked for the ghosts. Loading takes a shorter path, where a
// "Node" text only appends and onAdd builds once for the whole list. A rebuild derives the object
// transform from node 0, so moving the object has to move the nodes first.
constexpr const char* kMeshRoadDoc =
    "@brief A strip of rectangular mesh segments defined by a 3D spline for prototyping road-shaped "
    "objects in your scene.\n\nUser may control width and depth per node, overall spline shape in three "
    "dimensions, and seperate Materials for rendering the top, bottom, and side surfaces.\n\nMeshRoad is "
    "not capable of handling intersections, branches, curbs, or other desirable features in a final "
    "'road' asset and is therefore intended for prototyping and experimentation.\n\nMaterials assigned to "
    "MeshRoad should tile vertically.\n\n@ingroup Terrain";

std::int32_t gTypeMeshRoadRefId = -1;
SimObjectRefConsoleBaseType<MeshRoad> gTypeMeshRoadRef(&gTypeMeshRoadRefId, "TypeMeshRoadRef");

// A weak reference does not keep the set alive, so getServerSet has to cope with a set that was
// deleted in the meantime.
WeakRefPtr<SimSet> gServerMeshRoadSet;

} // namespace

bool MeshRoad::smEditorOpen = false;
bool MeshRoad::smWireframe = true;
bool MeshRoad::smShowBatches = false;
bool MeshRoad::smShowSpline = true;
bool MeshRoad::smShowRoad = true;

ConcreteClassRep<MeshRoad> MeshRoad::sClassRep("MeshRoad", "TypeMeshRoad", &SceneObject::sClassRep, "",
                                               kMeshRoadDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* MeshRoad::staticGetType()
{
    // Built on the first call rather than at program start. The SceneObject type is requested
    // while this one is constructed, so the parent exists first whatever order the source files
    // initialize in.
    static EngineAPI::Lasting<EngineClassTypeInfo<MeshRoad, _Private::_ConcreteClassBase<MeshRoad>>> sType(
        "MeshRoad", &EngineExportScope::root(), kMeshRoadDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MeshRoad::getType() const
{
    return staticGetType();
}

// ---- Life ----------------------------------------------------------------------------

MeshRoad::MeshRoad()
{
    // The bits are added to the inherited mask, so scene queries that filter on static objects or
    // static shapes find the road as well.
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= Ghostable;
}

MeshRoad::~MeshRoad()
{
    // Covers a road destroyed without passing through onRemove; after onRemove the list is already
    // empty.
    mConvexList.deleteAll();
}

void MeshRoad::initPersistFields()
{
    beginFieldGroup("MeshRoad");
    // The three material fields are elements of one String array, in the order of the Surface
    // enum: 0 top, 1 bottom, 2 side. Reordering the enum without these offsets would put names on
    // the wrong surfaces.
    addTypedField("topMaterial", TypeMaterialName,
                  fieldOffset(&MeshRoad::mMaterialNames) + 0 * sizeof(String),
                  "Material for the upper surface of the road.");
    addTypedField("bottomMaterial", TypeMaterialName,
                  fieldOffset(&MeshRoad::mMaterialNames) + 1 * sizeof(String),
                  "Material for the bottom surface of the road.");
    addTypedField("sideMaterial", TypeMaterialName,
                  fieldOffset(&MeshRoad::mMaterialNames) + 2 * sizeof(String),
                  "Material for the left, right, front, and back surfaces of the road.");
    addTypedField("textureLength", TypeF32, fieldOffset(&MeshRoad::mTextureLength),
                  "The length in meters of textures mapped to the MeshRoad.");
    addTypedField("breakAngle", TypeF32, fieldOffset(&MeshRoad::mBreakAngle),
                  "Angle in degrees - MeshRoad will subdivide the spline if its curve is greater than this "
                  "threshold.");
    addTypedField("widthSubdivisions", TypeS32, fieldOffset(&MeshRoad::mWidthSubdivisions),
                  "Subdivide segments widthwise this many times when generating vertices.");
    endFieldGroup("MeshRoad");

    beginFieldGroup("Internal");
    // Has no member behind it: a write appends a node through setNodeField, and a read gives an
    // empty string. Repeated "Node" lines therefore add up instead of replacing one another.
    addStoragelessField("Node", TypeString, &setNodeField, &getNodeField, "Do not modify, for internal use.");
    endFieldGroup("Internal");

    Parent::initPersistFields();
}

void MeshRoad::consoleInit()
{
    // The variables are bound by address to the class statics, so a script assignment applies to
    // all roads at once.
    Con::addVariable("$MeshRoad::EditorOpen", TypeBool, &smEditorOpen,
                     "True if the MeshRoad editor is open, otherwise false.\n@ingroup Editors\n");
    Con::addVariable("$MeshRoad::wireframe", TypeBool, &smWireframe,
                     "If true, will render the wireframe of the road.\n@ingroup Editors\n");
    Con::addVariable("$MeshRoad::showBatches", TypeBool, &smShowBatches,
                     "Determines if the debug rendering of the batches cubes is displayed or not.\n@ingroup "
                     "Editors\n");
    Con::addVariable("$MeshRoad::showSpline", TypeBool, &smShowSpline,
                     "If true, the spline on which the curvature of this road is based will be rendered.\n@"
                     "ingroup Editors\n");
    Con::addVariable("$MeshRoad::showRoad", TypeBool, &smShowRoad,
                     "If true, the road will be rendered. When in the editor, roads are always rendered "
                     "regardless of this flag.\n@ingroup Editors\n");
}

bool MeshRoad::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // regenerate does nothing for a road without nodes, so the box and render transform are set up
    // here for that case too.
    updateWorldBox();
    setRenderTransform(getTransform());
    if (isServerObject())
    {
        // Only server objects join the set; a client ghost prepares its materials instead, ahead
        // of the build below.
        if (SimSet* set = getServerSet())
            set->addObject(this);
    }
    else
        initMaterials();
    // Nodes read from fields were only appended so far; this is their first build. It comes before
    // addToScene, so the road enters the scene with its final position and boxes.
    regenerate();
    if (!getSceneManager())
        addToScene();
    return true;
}

void MeshRoad::onRemove()
{
    mConvexList.deleteAll();
    // These are plain pointers to convexes that mConvexList owned and has just deleted, so they
    // must not outlive that call.
    mLastConvexes.clear();
    for (auto& instance : mMatInst)
        instance.reset();
    if (getSceneManager())
        removeFromScene();
    Parent::onRemove();
}

SimSet* MeshRoad::getServerSet()
{
    return heldServerSet(gServerMeshRoadSet, "ServerMeshRoadSet");
}

// ---- Fields --------------------------------------------------------------------------

bool MeshRoad::setNodeField(void* object, const char*, const char* data)
{
    // The pointer is read as a SimObject first and then cast down, which lets the compiler apply
    // any offset between the two types.
    auto* road = static_cast<MeshRoad*>(static_cast<SimObject*>(object));
    MeshRoadNode node;
    // Text that does not parse adds no node. appendNode is used instead of addNode so that loading
    // a long list does not rebuild the road for each line.
    if (parseSolidNode(data, "MeshRoad::setNode", node))
        (void)road->appendNode(node.point, node.width, node.depth, node.normal);
    return false;
}

const char* MeshRoad::getNodeField(void*, const char*)
{
    return "";
}

void MeshRoad::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // The name is compared without regard to case, and tested for null first because strcasecmp
    // needs a valid string.
    if (slotName && strcasecmp(slotName, "breakAngle") == 0)
        markDirtyBits(RegenMask);
}

void MeshRoad::inspectPostApply()
{
    Parent::inspectPostApply();
    markDirtyBits(MeshRoadMask);
}

bool MeshRoad::fieldWriteFilter(InternedString slotName, const char* value)
{
    // Keeps the generic field writer from saving "Node", whose getter returns only an empty
    // string. writeFieldLines writes the real nodes.
    const char* name = slotName.c_str();
    if (name && strcasecmp(name, "node") == 0)
        return false;
    return Parent::fieldWriteFilter(slotName, value);
}

void MeshRoad::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    Parent::writeFieldLines(stream, tabStop);
    (void)stream.write(2, "\r\n");
    // The nodes must be written in list order, because reading them back appends one node per line
    // and the order defines the spline.
    writeSolidNodeLines(stream, tabStop, mNodes, SolidNodeFormat::Shortest);
}

// ---- Nodes ---------------------------------------------------------------------------

void MeshRoad::nodesChanged()
{
    // regenerate marks no dirty bits itself, so both steps are needed: the first updates this
    // object, the second its ghosts.
    regenerate();
    markDirtyBits(NodeMask | RegenMask);
}

Point3F MeshRoad::getNodePosition(std::uint32_t index) const
{
    return mNodes.positionAt(index);
}

void MeshRoad::setNodePosition(std::uint32_t index, const Point3F& point)
{
    // The rebuild depends on the list's answer, so a refused edit costs neither a build nor
    // network traffic. The other setters follow the same pattern.
    if (mNodes.setPosition(index, point))
        nodesChanged();
}

Point3F MeshRoad::getNodeNormal(std::uint32_t index) const
{
    return mNodes.normalAt(index);
}

void MeshRoad::setNodeNormal(std::uint32_t index, const Point3F& normal)
{
    if (mNodes.setNormal(index, normal))
        nodesChanged();
}

float MeshRoad::getNodeWidth(std::uint32_t index) const
{
    return mNodes.widthAt(index);
}

void MeshRoad::setNodeWidth(std::uint32_t index, float width)
{
    // The permitted sizes, 0.25 to 50, are passed along here and for depth; addNode, insertNode
    // and setNode hand over their sizes without these limits.
    if (mNodes.setWidth(index, width, kMinNodeSize, kMaxNodeSize))
        nodesChanged();
}

float MeshRoad::getNodeDepth(std::uint32_t index) const
{
    return mNodes.depthAt(index);
}

void MeshRoad::setNodeDepth(std::uint32_t index, float depth)
{
    if (!mNodes.setDepth(index, depth, kMinNodeSize, kMaxNodeSize))
        return;
    regenerate();
    // Marks 0x70, where nodesChanged would mark 0x60: a depth edit also sets MeshRoadMask.
    markDirtyBits(MeshRoadMask | NodeMask | RegenMask);
}

MatrixF MeshRoad::getNodeTransform(std::uint32_t index) const
{
    return mNodes.transformAt(index);
}

std::uint32_t MeshRoad::addNode(const Point3F& point, float width, float depth, const Point3F& normal)
{
    const std::uint32_t index = appendNode(point, width, depth, normal);
    nodesChanged();
    return index;
}

std::uint32_t MeshRoad::insertNode(const Point3F& point, float width, float depth, const Point3F& normal,
                                   std::uint32_t index)
{
    // The list decides the final position, so callers should use the returned index. Passing -1 on
    // a road of three nodes appends and returns 3.
    const std::uint32_t at = mNodes.insertNode(SolidNode{point, width, depth, normal}, index);
    nodesChanged();
    return at;
}

void MeshRoad::setNode(const Point3F& point, float width, float depth, const Point3F& normal,
                       std::uint32_t index)
{
    if (mNodes.setNode(index, SolidNode{point, width, depth, normal}))
        nodesChanged();
}

void MeshRoad::deleteNode(std::uint32_t index)
{
    if (mNodes.eraseNode(index))
        nodesChanged();
}

// Adds the node and marks the bits but leaves the geometry as it was. Callers adding many nodes
// finish with one regenerate; addNode does so for a single node.
std::uint32_t MeshRoad::appendNode(const Point3F& point, float width, float depth, const Point3F& normal)
{
    mNodes.push_back(SolidNode{point, width, depth, normal});
    markDirtyBits(NodeMask | RegenMask);
    return mNodes.size() - 1;
}

void MeshRoad::replaceNodesFromList(const MeshRoadNodeList& list)
{
    mNodes.clear();
    // The four arrays are read with one index, so the count may not exceed the shortest of them.
    const std::uint32_t count = list.completeEntries();
    for (std::uint32_t i = 0; i < count; ++i)
        (void)appendNode(list.positions[i], list.widths[i], list.depths[i], list.normals[i]);
    regenerate();
}

void MeshRoad::regenerate()
{
    // Node 0 is read below, so an empty road returns before anything is moved or built.
    if (mNodes.empty())
        return;
    // The object takes node 0's position and no rotation; any turn of the road lives in the nodes
    // themselves.
    MatrixF at(true);
    at.setPosition(mNodes[0].point);
    // Named explicitly to bypass the override in this class, which would move the nodes and call
    // regenerate again without end.
    SceneObject::setTransform(at);
    buildGeometry();
    // Re-binned now, re-zoned at the scene's next update.
    if (SceneManager* scene = getSceneManager())
        scene->notifyObjectChanged(this);
}

void MeshRoad::setTransform(const MatrixF& transform)
{
    // The build itself calls setTransform while it places the boxes. Without this exit the nodes
    // would shift and another build would start inside the running one.
    if (mPlacing)
    {
        Parent::setTransform(transform);
        return;
    }
    // Needs the world transform from before the move, so it must precede Parent::setTransform.
    // Moving an object from x = 5 to x = 15 shifts the nodes by 10; regenerate then puts the
    // object on node 0, again at 15.
    mNodes.moveAll(getWorldTransform(), transform);
    Parent::setTransform(transform);
    regenerate();
    markDirtyBits(NodeMask | RegenMask);
}

// ---- Script methods --------------------------------------------------------------------

namespace
{
void meshRoadRegenerate(MeshRoad* road)
{
    road->regenerate();
    // regenerate only rebuilds locally, so the bit is marked here to make the ghosts rebuild too.
    road->markDirtyBits(MeshRoad::RegenMask);
}

void meshRoadPostApply(MeshRoad* road)
{
    road->inspectPostApply();
}

void meshRoadSetNodeDepth(MeshRoad* road, std::int32_t index, float meters)
{
    // A negative script index turns into a very large unsigned one, -1 into 4294967295, and it is
    // left to the node list to judge it.
    road->setNodeDepth(std::uint32_t(index), meters);
}
} // namespace

ENGINE_SCRIPT_METHOD0(
    MeshRoad, regenerate, meshRoadRegenerate, "virtual void regenerate()",
    "Intended as a helper to developers and editor scripts.\nForce MeshRoad to recreate its "
    "geometry.");
ENGINE_SCRIPT_METHOD0(MeshRoad, postApply, meshRoadPostApply, "virtual void postApply()",
                      "Intended as a helper to developers and editor scripts.\nForce trigger an "
                      "inspectPostApply. This will transmit material and other fields ( not including nodes "
                      ") to client objects.");

ENGINE_SCRIPT_METHOD(MeshRoad, setNodeDepth, meshRoadSetNodeDepth,
                     "virtual void setNodeDepth( S32 idx, F32 meters )",
                     "Intended as a helper to developers and editor scripts.\nSets the depth in meters of a "
                     "particular node.");

ENGINE_EXPORT_CREATE(MeshRoad);
ENGINE_EXPORT_STATIC_GET_TYPE(MeshRoad);
