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
constexpr const char* kMeshRoadDoc =
    "@brief A strip of rectangular mesh segments defined by a 3D spline for prototyping road-shaped "
    "objects in your scene.\n\nUser may control width and depth per node, overall spline shape in three "
    "dimensions, and seperate Materials for rendering the top, bottom, and side surfaces.\n\nMeshRoad is "
    "not capable of handling intersections, branches, curbs, or other desirable features in a final "
    "'road' asset and is therefore intended for prototyping and experimentation.\n\nMaterials assigned to "
    "MeshRoad should tile vertically.\n\n@ingroup Terrain";

std::int32_t gTypeMeshRoadRefId = -1;
SimObjectRefConsoleBaseType<MeshRoad> gTypeMeshRoadRef(&gTypeMeshRoadRefId, "TypeMeshRoadRef");

WeakRefPtr<SimSet> gServerMeshRoadSet;

bool meshRoadIsZero(const Point3F& v)
{
    return v.x * v.x <= 1e-4f && v.y * v.y <= 1e-4f && v.z * v.z <= 1e-4f;
}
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
    static EngineClassTypeInfo<MeshRoad, _Private::_ConcreteClassBase<MeshRoad>> sType(
        "MeshRoad", &EngineExportScope::root(), kMeshRoadDoc, SceneObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* MeshRoad::getType() const
{
    return staticGetType();
}

// ---- Life ----------------------------------------------------------------------------

MeshRoad::MeshRoad()
{
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= Ghostable;
}

MeshRoad::~MeshRoad()
{
    mConvexList.deleteAll();
}

void MeshRoad::initPersistFields()
{
    beginFieldGroup("MeshRoad");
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
    addStoragelessField("Node", TypeString, &setNodeField, &getNodeField, "Do not modify, for internal use.");
    endFieldGroup("Internal");

    Parent::initPersistFields();
}

void MeshRoad::consoleInit()
{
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
    updateWorldBox();
    setRenderTransform(getTransform());
    if (isServerObject())
    {
        if (SimSet* set = getServerSet())
            set->addObject(this);
    }
    else
        initMaterials();
    regenerate();
    if (!getSceneManager())
        addToScene();
    return true;
}

void MeshRoad::onRemove()
{
    mConvexList.deleteAll();
    mLastConvexes.clear();
    for (auto& instance : mMatInst)
        instance.reset();
    if (getSceneManager())
        removeFromScene();
    Parent::onRemove();
}

SimSet* MeshRoad::getServerSet()
{
    if (SimSet* set = gServerMeshRoadSet.getPointer())
        return set;
    // Held weakly: a script may delete the set, and the next road makes it anew.
    auto* set = new SimSet();
    if (!set->addToSim("ServerMeshRoadSet"))
    {
        delete set;
        return nullptr;
    }
    if (SimGroup* root = Sim::getRootGroup())
        root->addObject(set);
    gServerMeshRoadSet = set;
    return set;
}

// ---- Fields --------------------------------------------------------------------------

bool MeshRoad::setNodeField(void* object, const char*, const char* data)
{
    auto* road = static_cast<MeshRoad*>(static_cast<SimObject*>(object));
    MeshRoadNode node;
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
    const char* name = slotName.c_str();
    if (name && strcasecmp(name, "node") == 0)
        return false;
    return Parent::fieldWriteFilter(slotName, value);
}

void MeshRoad::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    Parent::writeFieldLines(stream, tabStop);
    (void)stream.write(2, "\r\n");
    writeSolidNodeLines(stream, tabStop, mNodes, "Node = \"%g %g %g %g %g %g %g %g\";");
}

// ---- Nodes ---------------------------------------------------------------------------

void MeshRoad::nodesChanged()
{
    regenerate();
    markDirtyBits(NodeMask | RegenMask);
}

Point3F MeshRoad::getNodePosition(std::uint32_t index) const
{
    return index < mNodes.size() ? mNodes[index].point : Point3F(0.0f, 0.0f, 0.0f);
}

void MeshRoad::setNodePosition(std::uint32_t index, const Point3F& point)
{
    if (index >= mNodes.size())
        return;
    mNodes[index].point = point;
    nodesChanged();
}

Point3F MeshRoad::getNodeNormal(std::uint32_t index) const
{
    return index < mNodes.size() ? mNodes[index].normal : Point3F(0.0f, 0.0f, 0.0f);
}

void MeshRoad::setNodeNormal(std::uint32_t index, const Point3F& normal)
{
    if (index >= mNodes.size())
        return;
    mNodes[index].normal = normal;
    nodesChanged();
}

float MeshRoad::getNodeWidth(std::uint32_t index) const
{
    return index < mNodes.size() ? mNodes[index].width : -1.0f;
}

void MeshRoad::setNodeWidth(std::uint32_t index, float width)
{
    if (index >= mNodes.size())
        return;
    mNodes[index].width = std::clamp(width, kMinNodeSize, kMaxNodeSize);
    nodesChanged();
}

float MeshRoad::getNodeDepth(std::uint32_t index) const
{
    return index < mNodes.size() ? mNodes[index].depth : -1.0f;
}

void MeshRoad::setNodeDepth(std::uint32_t index, float depth)
{
    if (index >= mNodes.size())
        return;
    mNodes[index].depth = std::clamp(depth, kMinNodeSize, kMaxNodeSize);
    regenerate();
    markDirtyBits(MeshRoadMask | NodeMask | RegenMask);
}

MatrixF MeshRoad::getNodeTransform(std::uint32_t index) const
{
    MatrixF out(true);
    if (index >= mNodes.size())
        return out;
    const Point3F* next = index + 1 < mNodes.size() ? &mNodes[index + 1].point : nullptr;
    const Point3F* previous = index > 0 ? &mNodes[index - 1].point : nullptr;
    buildFrame(next, previous, mNodes[index].point, mNodes[index].normal, out);
    return out;
}

void MeshRoad::buildFrame(const Point3F* next, const Point3F* previous, const Point3F& position,
                          const Point3F& normal, MatrixF& out)
{
    Point3F f(0.0f, 1.0f, 0.0f);
    if (next)
        f = *next - position;
    else if (previous)
        f = position - *previous;
    else
        f = MathUtils::perpendicularVector(normal);
    if (std::sqrt(f.lenSquared()) > 1e-4f)
        f.normalize();
    if (meshRoadIsZero(f))
        f = MathUtils::perpendicularVector(normal);
    const float d = mDot(f, normal);
    if (d < -0.9f || d > 0.9f)
        f = MathUtils::perpendicularVector(normal);
    Point3F r = mCross(f, normal);
    if (meshRoadIsZero(r))
        r = MathUtils::perpendicularVector(f);
    r.normalize();
    f = mCross(normal, r);
    f.normalize();
    out.setColumn(0, r);
    out.setColumn(1, f);
    out.setColumn(2, normal);
    out.setPosition(position);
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
    MeshRoadNode node;
    node.point = point;
    node.width = width;
    node.depth = depth;
    node.normal = normal;
    std::uint32_t at = mNodes.size();
    if (index < mNodes.size())
        at = index;
    mNodes.insert(at, node);
    nodesChanged();
    return at;
}

void MeshRoad::setNode(const Point3F& point, float width, float depth, const Point3F& normal,
                       std::uint32_t index)
{
    if (index >= mNodes.size())
        return;
    MeshRoadNode& node = mNodes[index];
    node.point = point;
    node.width = width;
    node.depth = depth;
    node.normal = normal;
    nodesChanged();
}

void MeshRoad::deleteNode(std::uint32_t index)
{
    if (index >= mNodes.size())
        return;
    mNodes.erase(index);
    nodesChanged();
}

std::uint32_t MeshRoad::appendNode(const Point3F& point, float width, float depth, const Point3F& normal)
{
    MeshRoadNode node;
    node.point = point;
    node.width = width;
    node.depth = depth;
    node.normal = normal;
    mNodes.push_back(node);
    markDirtyBits(NodeMask | RegenMask);
    return mNodes.size() - 1;
}

void MeshRoad::replaceNodesFromList(const MeshRoadNodeList& list)
{
    mNodes.clear();
    const std::uint32_t count = list.completeEntries();
    for (std::uint32_t i = 0; i < count; ++i)
        (void)appendNode(list.positions[i], list.widths[i], list.depths[i], list.normals[i]);
    regenerate();
}

void MeshRoad::regenerate()
{
    if (mNodes.empty())
        return;
    MatrixF at(true);
    at.setPosition(mNodes[0].point);
    SceneObject::setTransform(at);
    buildGeometry();
    // Re-binned now, re-zoned at the scene's next update.
    if (SceneManager* scene = getSceneManager())
        scene->notifyObjectChanged(this);
}

void MeshRoad::setTransform(const MatrixF& transform)
{
    if (mPlacing)
    {
        Parent::setTransform(transform);
        return;
    }
    const MatrixF& toObject = getWorldTransform();
    for (MeshRoadNode& node : mNodes)
    {
        Point3F local = node.point;
        toObject.mulP(local);
        transform.mulP(local, node.point);
    }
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
    road->markDirtyBits(MeshRoad::RegenMask);
}

void meshRoadPostApply(MeshRoad* road)
{
    road->inspectPostApply();
}

void meshRoadSetNodeDepth(MeshRoad* road, std::int32_t index, float meters)
{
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
