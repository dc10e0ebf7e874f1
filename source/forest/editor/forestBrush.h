// The forest paint brush's data: an element names one tree type with the
// random ranges and ground limits it is planted under, a brush groups the
// elements painted together, and every brush lives in "ForestBrushGroup".
// Editor data only: neither class is networked or drawn.
#pragma once

#include <cstdint>

#include "console/engine/consoleObject.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "core/util/tVector.h"

class ForestItemData;
class SimSet;

class ForestBrushElement : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<ForestBrushElement> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Through the field or setForestItemData, the element learns when the
    /// type is deleted and then reads as having none.
    void setDataField(InternedString slotName, const char* array, const char* value) override;
    void setForestItemData(ForestItemData* data);
    void onDeleteNotify(SimObject* object) override;

    /// The type planted; not kept alive by the element, null once deleted.
    ForestItemData* forestItemData = nullptr;
    float probability = 1.0f;
    /// Degrees.
    float rotationRange = 360.0f;
    float scaleMin = 1.0f;
    float scaleMax = 1.0f;
    float scaleExponent = 1.0f;
    float sinkMin = 0.0f;
    float sinkMax = 0.0f;
    float sinkRadius = 1.0f;
    /// Degrees.
    float slopeMin = 0.0f;
    float slopeMax = 90.0f;
    /// World units.
    float elevationMin = -10000.0f;
    float elevationMax = 10000.0f;

private:
    /// Follows forestItemData after each change of it.
    void watchItemData();

    ForestItemData* mWatchedItemData = nullptr;
};

class ForestBrush : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<ForestBrush> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    /// Registering a brush moves it into the brush group.
    bool onAdd() override;
    /// Takes elements only; anything else stays where it was.
    void addObject(SimObject* object) override;

    /// True when a direct member element plants this type.
    bool containsItemData(const ForestItemData* data) const;
};

/// "ForestBrushGroup" under the root group, found or made on first need and
/// made again after it was deleted.
SimGroup* getForestBrushGroup();

/// Appends, depth first in member order, each element under the set that is
/// selected itself or through one of its groups.
void findSelectedBrushElements(SimSet* set, Vector<ForestBrushElement*>& out);
