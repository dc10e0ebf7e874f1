// The shape constructor's unit shape settings and their script variables.
#include "ts/tsShapeConstruct.h"

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"

String TSShapeConstructor::smCubeShapePath("core/art/shapes/unit_cube.dts");
String TSShapeConstructor::smSphereShapePath("core/art/shapes/unit_sphere.dts");
String TSShapeConstructor::smCapsuleShapePath("core/art/shapes/unit_capsule.dts");

namespace _TSShapeConstructor
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "TSShapeConstructor"; }
    void initialize() override
    {
        Con::addVariable("$pref::TSShapeConstructor::CubeShapePath", TypeRealString,
                         &TSShapeConstructor::smCubeShapePath,
                         "The path to the unit cube shape that fitted boxes are made from.\n@ingroup "
                         "ShapeConstructor\n");
        Con::addVariable("$pref::TSShapeConstructor::SphereShapePath", TypeRealString,
                         &TSShapeConstructor::smSphereShapePath,
                         "The path to the unit sphere shape that fitted spheres are made from.\n@ingroup "
                         "ShapeConstructor\n");
        Con::addVariable("$pref::TSShapeConstructor::CapsuleShapePath", TypeRealString,
                         &TSShapeConstructor::smCapsuleShapePath,
                         "The path to the unit capsule shape that fitted capsules are made from.\n@ingroup "
                         "ShapeConstructor\n");
    }
} gModuleInst;
} // namespace _TSShapeConstructor
