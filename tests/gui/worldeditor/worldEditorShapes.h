// Shapes for the world editor's command tests: box-shaped zones of a chosen
// size given through their "plane" and "point" fields, and ConvexShape
// cubes (the unit cube a shape without surfaces becomes).
#pragma once

#include <cstdio>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "qnr/level/convexShape.h"
#include "scene/sceneObject.h"

namespace worldeditor
{
/// The script body of a zone shaped as the box half.x × half.y × half.z
/// around its origin; the level text's planes face inward.
inline std::string boxZoneFields(const Point3F& half)
{
    char text[1024];
    std::string fields;
    const float h[3] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {1.0f, -1.0f})
        {
            float normal[3] = {0, 0, 0};
            normal[axis] = -side;
            std::snprintf(text, sizeof text, "plane = \"%g %g %g %g\";", normal[0], normal[1], normal[2], h[axis]);
            fields += text;
        }
    for (int corner = 0; corner < 8; ++corner)
    {
        std::snprintf(text, sizeof text, "point = \"%g %g %g\";", (corner & 1) ? half.x : -half.x,
                      (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
        fields += text;
    }
    return fields;
}

/// A registered box zone in MissionGroup; its object box is the box.
inline SceneObject* boxZone(const char* name, const Point3F& half, const Point3F& position)
{
    Con::evaluateFormatted("MissionGroup.add(new Zone(%s) { position = \"%g %g %g\"; scale = \"1 1 1\"; %s });", name, position.x,
                           position.y, position.z, boxZoneFields(half).c_str());
    return dynamic_cast<SceneObject*>(Sim::lookupObject(name));
}

/// A registered unit-cube ConvexShape in MissionGroup, turned by
/// zDegrees about the z axis.
inline ConvexShape* cube(const char* name, const Point3F& position, float zDegrees = 0.0f,
                         const Point3F& scale = Point3F(1, 1, 1))
{
    Con::evaluateFormatted("MissionGroup.add(new ConvexShape(%s) { position = \"%g %g %g\"; "
                           "rotation = \"0 0 1 %g\"; scale = \"%g %g %g\"; });",
                           name, position.x, position.y, position.z, zDegrees, scale.x, scale.y, scale.z);
    return dynamic_cast<ConvexShape*>(Sim::lookupObject(name));
}
} // namespace worldeditor
