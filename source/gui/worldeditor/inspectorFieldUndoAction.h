// InspectorFieldUndoAction: one field change made in a property inspector.
// Undo puts the kept text back and keeps the text it replaced, so redo is
// the same swap.
//
// Contract: main thread only. An objectId that names no object, or an
// empty fieldName, makes undo and redo do nothing. An arrayIndex of
// "(null)", in any case, or empty means the field has no index.
#pragma once

#include <cstdint>

#include "console/sim/simObjectRef.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "util/undo.h"

class InspectorFieldUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<InspectorFieldUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// inspectorGui, objectId, fieldName, fieldValue, arrayIndex, then
    /// actionName and SimObject's fields.
    static void registerFields();

    InspectorFieldUndoAction();
    ~InspectorFieldUndoAction() override;

    /// Writes fieldValue into the field between the object's inspect hooks,
    /// refreshes the inspector's row when it inspects this object first,
    /// and keeps the replaced text as the next fieldValue.
    void undo() override;
    void redo() override { undo(); }

    const String& getFieldValue() const { return mFieldValue; }

private:
    SimObjectRef mInspectorGui;
    std::int32_t mObjectId = 0;
    InternedString mFieldName;
    String mFieldValue;
    InternedString mArrayIndex;
};

extern std::int32_t TypeInspectorFieldUndoActionRef;
