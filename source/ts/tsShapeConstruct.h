// TSShapeConstructor: the shape constructor's settings that the shape
// runtime reads: the paths of the unit cube, sphere and capsule shapes the
// mesh fitter makes its primitive meshes from. Scripts may change them at
// any time ("$pref::TSShapeConstructor::..."); readers take the current value.
#pragma once

#include "core/util/str.h"

class TSShapeConstructor
{
public:
    static String smCubeShapePath;
    static String smSphereShapePath;
    static String smCapsuleShapePath;
};
