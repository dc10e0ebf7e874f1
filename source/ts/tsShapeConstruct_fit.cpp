// TSShapeConstructor: the script methods that add collision geometry, a
// primitive of given dimensions or meshes fitted to the shape's own
// geometry, and their registration.
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshFit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
String fitTransformText(const TransformF& txfm)
{
    return String(toScriptText(txfm));
}

TransformF fitTransformFrom(const String& text)
{
    TransformF txfm;
    (void)fromScriptText(txfm, text.c_str());
    return txfm;
}

// A side or radius of zero, below zero or not a number would give a mesh
// turned inside out or of no size, which collides with nothing.
bool positiveDimension(float value)
{
    return value > 0.0f && std::isfinite(value);
}

/// The unit mesh of the primitive the parameters describe, scaled; false
/// for an unknown type or parameters that are not its dimensions.
bool pushPrimitive(MeshFit& fit, const String& type, const String& params)
{
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (type.equal("box", String::NoCase))
    {
        if (std::sscanf(params.c_str(), "%g %g %g", &a, &b, &c) != 3 || !positiveDimension(a) ||
            !positiveDimension(b) || !positiveDimension(c))
            return false;
        fit.pushBox(Point3F(a, b, c), MatrixF(true));
    }
    else if (type.equal("sphere", String::NoCase))
    {
        if (std::sscanf(params.c_str(), "%g", &a) != 1 || !positiveDimension(a))
            return false;
        fit.pushSphere(a, Point3F(0.0f, 0.0f, 0.0f));
    }
    else if (type.equal("capsule", String::NoCase))
    {
        if (std::sscanf(params.c_str(), "%g %g", &a, &b) != 2 || !positiveDimension(a) || !std::isfinite(b))
            return false;
        fit.pushCapsule(a, b, MatrixF(true));
    }
    else
        return false;
    fit.markReady();
    return true;
}

/// Runs the fit the type names; false for a type outside the list.
bool runCollisionFit(MeshFit& fit, const String& type, std::int32_t depth, float merge, float concavity,
                     std::int32_t maxVerts, float boxMaxError, float sphereMaxError, float capsuleMaxError)
{
    const auto is = [&](const char* name) { return type.equal(name, String::NoCase); };
    if (is("box"))
        fit.fitBox();
    else if (is("sphere"))
        fit.fitBoundingSphere();
    else if (is("capsule"))
        fit.fitBestCapsule();
    else if (is("10-dop x"))
        fit.fitDop10X();
    else if (is("10-dop y"))
        fit.fitDop10Y();
    else if (is("10-dop z"))
        fit.fitDop10Z();
    else if (is("18-dop"))
        fit.fitDop18();
    else if (is("26-dop"))
        fit.fitDop26();
    else if (is("convex hulls"))
        fit.fitHulls(depth, merge, concavity, maxVerts, boxMaxError, sphereMaxError, capsuleMaxError);
    else
        return false;
    return true;
}

bool addPrimitive(TSShapeConstructor* self, const String& meshName, const String& type, const String& params,
                  const TransformF& txfm, const String& nodeName)
{
    TSShape* shape = self->getShape();
    ChangeSet::Command cmd("addPrimitive");
    cmd.addArgs(meshName, type, params, fitTransformText(txfm), nodeName);

    // An unknown node is refused before anything is added: the mesh would
    // otherwise stay on the shape's first node while the call reports
    // success and its command replays the same mistake on every load.
    if (!nodeName.isEmpty() && shape->findNode(nodeName) < 0)
    {
        Con::errorLine("TSShapeConstructor::addPrimitive: Could not find node '%s'", nodeName.c_str());
        return false;
    }
    MeshFit fit(shape);
    if (!pushPrimitive(fit, type, params))
    {
        Con::errorLine("TSShapeConstructor::addPrimitive: Invalid params: '%s' for type '%s'", params.c_str(),
                       type.c_str());
        return false;
    }
    if (!fit.fittedMeshCount())
        return false;

    TSMesh* mesh = fit.fittedMesh(0)->mesh;
    MatrixF placement;
    AngAxis::toMatrix(txfm.mOrientation, placement);
    placement.setPosition(txfm.mPosition);
    MeshFit::transformVertices(*mesh, placement);
    // The bounds follow the placed vertices: left at the unit primitive's,
    // the mesh would be culled and tested where it is not.
    mesh->updateBounds();
    // Only at the object limit, where the mesh is freed and nothing changed.
    if (!shape->insertMesh(mesh, meshName))
        return false;

    std::int32_t size = 0;
    const String objName = String::splitTrailingNumber(meshName, size);
    self->setObjectNode(objName, nodeName);
    shape->rebuildTables();
    self->getChangeSet().add(cmd);
    return true;
}

bool addCollisionDetail(TSShapeConstructor* self, std::int32_t size, const String& type, const String& target,
                        std::int32_t depth, float merge, float concavity, std::int32_t maxVerts,
                        float boxMaxError, float sphereMaxError, float capsuleMaxError)
{
    TSShape* shape = self->getShape();
    ChangeSet::Command cmd("addCollisionDetail");
    cmd.addArgs(String::format("%d", size), type, target, String::format("%d", depth),
                String::format("%g", double(merge)), String::format("%g", double(concavity)),
                String::format("%d", maxVerts), String::format("%g", double(boxMaxError)),
                String::format("%g", double(sphereMaxError)), String::format("%g", double(capsuleMaxError)));

    MeshFit fit(shape);
    fit.gatherSource(target);
    if (!fit.isReady())
    {
        Con::errorLine(
            "TSShapeConstructor::addCollisionDetail: Failed to initialise mesh fitter using target: %s",
            target.c_str());
        return false;
    }
    if (!runCollisionFit(fit, type, depth, merge, concavity, maxVerts, boxMaxError, sphereMaxError,
                         capsuleMaxError))
    {
        Con::errorLine("TSShape::addCollisionDetail: Invalid type: '%s'", type.c_str());
        return false;
    }
    // Nothing fitted (no unit shape, no hull) is a failure: reported as a
    // success it would add an empty collision node and record a command.
    if (!fit.fittedMeshCount())
    {
        Con::errorLine("TSShapeConstructor::addCollisionDetail: Could not fit '%s' to target: %s",
                       type.c_str(), target.c_str());
        return false;
    }

    const String colNodeName = String::format("Col%d", size);
    const std::int32_t colNode = shape->findNode(colNodeName);
    if (colNode < 0)
        self->addNode(colNodeName, String(), TransformF::Identity, false);
    else
    {
        MatrixF current;
        shape->composeNodeTransform(colNode, current);
        if (!current.isIdentity())
            self->setNodeTransform(colNodeName, TransformF::Identity, false);
    }

    for (std::uint32_t i = 0; i < fit.fittedMeshCount(); ++i)
    {
        const MeshFit::FittedMesh& fitted = *fit.fittedMesh(i);
        const String objName = MeshFit::fittedObjectName(fitted.type, i);
        const String meshName = objName + String::format("%d", size);
        (void)shape->insertMesh(fitted.mesh, meshName);
        if (fitted.transform.isIdentity())
        {
            // The shape's own edit: the object's node is not recorded.
            (void)shape->setObjectNode(objName, colNodeName);
            continue;
        }
        QuaternionF rotation;
        rotation.set(fitted.transform);
        TransformF local;
        local.mPosition = fitted.transform.getPosition();
        AngAxis::fromQuaternion(local.mOrientation, rotation);
        local.mHasRotation = true;
        self->addNode(meshName, colNodeName, local, false);
        (void)shape->setObjectNode(objName, meshName);
    }
    shape->rebuildTables();
    self->getChangeSet().add(cmd);
    return true;
}

bool tsc_addPrimitive(TSShapeConstructor* self, String meshName, String type, String params, String txfm,
                      String nodeName)
{
    return self->checkShape("addPrimitive") &&
           addPrimitive(self, meshName, type, params, fitTransformFrom(txfm), nodeName);
}

bool tsc_addCollisionDetail(TSShapeConstructor* self, std::int32_t size, String type, String target,
                            std::int32_t depth, float merge, float concavity, std::int32_t maxVerts,
                            float boxMaxError, float sphereMaxError, float capsuleMaxError)
{
    return self->checkShape("addCollisionDetail") &&
           addCollisionDetail(self, size, type, target, depth, merge, concavity, maxVerts, boxMaxError,
                              sphereMaxError, capsuleMaxError);
}
} // namespace

ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, addPrimitive, tsc_addPrimitive,
                            "virtual bool addPrimitive( const char* meshName, const char* type, const char* "
                            "params, TransformF txfm, const char* nodeName )",
                            "Add a new mesh primitive to the shape.");
ENGINE_SCRIPT_METHOD_HEADED(
    TSShapeConstructor, addCollisionDetail, tsc_addCollisionDetail,
    "virtual bool addCollisionDetail( S32 size, const char* type, const char* target, S32 depth, F32 merge, "
    "F32 concavity, S32 maxVerts, F32 boxMaxError, F32 sphereMaxError, F32 capsuleMaxError )",
    "Autofit a mesh primitive or set of convex hulls to the shape geometry. Hulls may optionally be "
    "converted "
    "to boxes, spheres and/or capsules based on their volume.",
    4, 30, 30, 32, 0, 0, 0);
