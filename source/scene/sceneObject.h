// SceneObject: an object placed in the scene. Only the render switch that
// the object model's set operations use is here so far.
#pragma once

#include "console/simObject.h"

class SceneObject : public SimObject
{
public:
    /// Turns the object's rendering on or off.
    void setRenderEnabled(bool enabled) { mRenderEnabled = enabled; }
    bool isRenderEnabled() const { return mRenderEnabled; }

private:
    bool mRenderEnabled = true;
};
