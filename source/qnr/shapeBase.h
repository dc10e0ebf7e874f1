// ShapeBase: the base of game objects drawn with a shape (units, vehicles,
// items). Nothing of its own is here yet; the scene only tells shapes
// apart from other game objects.
#pragma once

#include "qnr/gamebase/gameBase.h"

class ShapeBase : public GameBase
{
};
