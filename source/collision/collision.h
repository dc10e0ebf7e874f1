// Contacts found by the swept polygon list and the convex collision code.
#pragma once

#include <cstdint>

#include "math/mPoint3.h"

class BaseMatInstance;
class SceneObject;

struct Contact
{
    SceneObject* object = nullptr;
    Point3F point;
    VectorF normal;
    BaseMatInstance* material = nullptr;
    /// The polyhedron face that touched (ExtrudedPolyList only).
    std::int32_t faceIndex = 0;
    /// -(face normal . polygon normal) (ExtrudedPolyList only).
    float faceDot = 0.0f;
    /// Signed separation (convex collision only).
    float distance = 0.0f;
};

/// Up to 64 contacts, all at one time fraction of a move.
struct ContactList
{
    static constexpr std::int32_t MaxContacts = 64;

    std::int32_t count = 0;
    Contact contacts[MaxContacts];
    /// The time fraction of the contacts held; 2 means none.
    float time = 0.0f;
    /// The highest z among the contacts at that time.
    float topZ = 0.0f;

    bool isFull() const { return count >= MaxContacts; }
    void setTime(float t) { time = t; }
    void setTopZ(float z) { topZ = z; }
    /// The next free record (count grows by one), or null when full.
    Contact* increment() { return isFull() ? nullptr : &contacts[count++]; }
    void clear() { count = 0; }
};
