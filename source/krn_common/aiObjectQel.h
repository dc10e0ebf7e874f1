// AiObjectQel: a placed object that the level's civilians use (a bench, a
// counter, a spot to stand at), named by the kind of interaction it offers.
// This holds the part the units' searches read: the interaction kind and the
// live objects in the order they were registered.
//
// Contract: main thread only. An object is listed from its onAdd to its
// onRemove; the list never owns it.
#pragma once

#include <vector>

#include "core/util/str.h"
#include "scene/sceneObject.h"

class AiObjectQel : public SceneObject
{
    using Parent = SceneObject;

public:
    bool onAdd() override;
    void onRemove() override;

    const String& getInteractiveType() const { return mInteractiveType; }
    void setInteractiveType(const String& type) { mInteractiveType = type; }

    /// The live objects, earliest registered first.
    static const std::vector<AiObjectQel*>& registered() { return smRegistered; }

private:
    String mInteractiveType = "Unknown";
    static inline std::vector<AiObjectQel*> smRegistered;
};
