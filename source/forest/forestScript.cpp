// Planting a forest's items from script, beside its planting file's own
// methods (forest.cpp).
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"
#include "console/sim/sim.h"
#include "forest/forest.h"
#include "forest/forestItem.h"
#include "math/mMatrix.h"
#include "math/mTransform.h"

namespace
{
// The cast is unchecked: the caller must already know that the object is a Forest, as a method
// bound to that class does.
Forest* asForest(SimObject* object)
{
    return static_cast<Forest*>(object);
}
} // namespace

// A designer plants trees from a level's script with this, then saves the
// file once; the items sit where the planting file would put them.
ConsoleMethod(Forest, addItem, std::int32_t, 4, 6,
              "( ForestItemData data, Point3F position, [AngAxisF rotation = \"0 0 1 0\"], [F32 scale = 1] )"
              "@brief Plants an item of the type at the position, turned about the axis by the angle in "
              "degrees and scaled; returns its key, or 0 when it was not planted (no planting file "
              "loaded, no such item type, a place outside the forest's range).")
{
    Forest* forest = asForest(object);
    // Script arguments start at argv[2], after the method name and the object, so the limits of 4
    // and 6 mean two required and two optional ones. The dynamic_cast turns both an unknown name
    // and an object of another class into null.
    auto* data = dynamic_cast<ForestItemData*>(Sim::lookupObject(argv[2].getText()));
    if (!data)
    {
        Con::errorLine("Forest::addItem - '%s' is no forest item type", argv[2].getText());
        return 0;
    }
    if (forest->getData().isNull())
    {
        Con::errorLine("Forest::addItem - the forest has no planting file loaded");
        return 0;
    }
    Point3F position(0, 0, 0);
    // Only the first three numbers count: "1 2 3 4" passes with the 4 ignored, while "1 2" stops
    // here.
    if (std::sscanf(argv[3].getText(), "%f %f %f", &position.x, &position.y, &position.z) != 3)
    {
        Con::errorLine("Forest::addItem - the position '%s' is not three numbers", argv[3].getText());
        return 0;
    }
    // With no rotation given, the upright axis and zero degrees leave the item unturned.
    Point3F axis(0, 0, 1);
    float degrees = 0.0f;
    if (argc > 4 && std::sscanf(argv[4].getText(), "%f %f %f %f", &axis.x, &axis.y, &axis.z, &degrees) != 4)
    {
        Con::errorLine("Forest::addItem - the rotation '%s' is not an axis and an angle", argv[4].getText());
        return 0;
    }
    // Text that is no number becomes 0 here and is refused by the check below.
    const float scale = argc > 5 ? float(std::atof(argv[5].getText())) : 1.0f;
    // Writing the test as !(scale > 0) also catches NaN. An axis shorter than about 0.000001 is
    // refused because normalize() below would have no direction to keep.
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(degrees) || axis.lenSquared() < 1e-12f)
    {
        Con::errorLine("Forest::addItem - a scale above 0 and an axis are needed");
        return 0;
    }
    axis.normalize();
    // Turned as an object's rotation field turns it.
    MatrixF transform(true);
    // The script gives degrees and the matrix needs radians: 90 becomes about 1.5708. The position
    // goes in afterwards, on top of the finished rotation.
    AngAxis::toMatrix(AngAxisF(axis, degrees * float(M_PI) / 180.0f), transform);
    transform.setPosition(position);
    // The key is drawn only once the input has passed, but before planting, so a refused planting
    // still uses one up.
    const std::uint32_t key = ForestItem::takeNextKey();
    if (!forest->getData()->addItem(key, data, transform, scale))
        return 0;
    forest->updateCollision();
    // A key above 2147483647 reaches script as a negative number.
    return std::int32_t(key);
}
