// GameBase: the base of the engine's game objects in the scene (units, map
// objects, buildings). Only what the game's sight and fire lines ask of a
// game object is here so far; the datablock and tick logic come with the
// objects that need them.
#pragma once

#include <vector>

#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class GameBase : public SceneObject
{
public:
    /// The world points that sight and fire lines aim at, in the order they
    /// are tried. Without a shape of its own an object offers the centre of
    /// its world box, so it can be seen at all.
    virtual void getCollisionPoints(std::vector<Point3F>& points) const
    {
        points.clear();
        points.push_back(getWorldBox().getCenter());
    }
};
