// A client unit whose body is its object box, in the client scene: what the
// play view's cursor ray meets in the tests and the hover benchmark.
#pragma once

#include <cstdint>

#include "math/mBox.h"
#include "qv/units/rtsUnit.h"

namespace playview
{
class BoxUnit : public RTSUnit
{
public:
    BoxUnit(std::int32_t characterId, const Box3F& box)
    {
        mCharId = characterId;
        mNetFlags |= ClientGhost;
        setObjBox(box);
    }
    bool onAdd() override
    {
        if (!SceneObject::onAdd())
            return false;
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        SceneObject::onRemove();
    }
};
} // namespace playview
