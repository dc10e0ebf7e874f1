// Camera: the free and orbiting camera object a client may control. Only
// what the game connection asks of it is here so far: whether its rotation
// is damped (the Newton mode's rotation).
#pragma once

#include "qnr/shapeBase.h"

class Camera : public ShapeBase
{
public:
    /// True in the Newton mode with damped rotation.
    bool isRotationDamped() const { return mNewtonRotation; }
    void setRotationDamped(bool damped) { mNewtonRotation = damped; }

protected:
    bool mNewtonRotation = false;
};
