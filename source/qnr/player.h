// Player: the walking character a client controls. The scene draws the
// local player even when culling would drop it, so only its class is here.
#pragma once

#include "qnr/shapeBase.h"

class Player : public ShapeBase
{
};
