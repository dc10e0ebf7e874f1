// The two interfaces through which objects take part in Vrix persistence:
// the hooks every simulation object has, and the child list of containers.
// Whether an object has children is decided by whether it has VrixChildren.
#pragma once

#include <cstdint>

class SimObject;
class VrixCustomNodes;

class VrixCallbacks
{
public:
    virtual ~VrixCallbacks() = default;

    /// Before the object is compiled for writing.
    virtual void onVrixPreWrite() {}
    /// After the object, its children and its custom-node objects are compiled.
    virtual void onVrixPostWrite() {}
    /// Right after a reader created the object, before its fields are set.
    virtual void onVrixPreRead() {}
    /// At the end of reading the object, with its custom nodes.
    virtual void onVrixPostRead(VrixCustomNodes* customNodes) {}
    /// After the object was added as a child of the object read before it.
    virtual void onVrixAddParent(SimObject* parent) {}
    /// During compilation, after the children: the object adds its custom nodes.
    virtual void onVrixCustomWrite(VrixCustomNodes* customNodes) {}
    /// During reading, with the custom nodes read for the object.
    virtual void onVrixCustomRead(VrixCustomNodes* customNodes) {}
};

class VrixChildren
{
public:
    virtual ~VrixChildren() = default;

    virtual std::uint32_t getVrixChildCount() const = 0;
    /// Null for an index outside 0..count-1.
    virtual SimObject* getVrixChildAt(std::uint32_t index) const = 0;
    /// Adds the object as a member.
    virtual void addVrixChild(SimObject* object) = 0;
};
