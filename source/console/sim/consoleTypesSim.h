// Console types that denote simulation objects: an object pointer found by
// name, and the reference types that keep a name or id and find the object
// of their class only when read.
//
// Contract: setData never fails; a text that names no object (or an object
// of another class) stores or reads as nothing. getData texts live in the
// object's name or in the shared conversion scratch buffer. Main thread only.
#pragma once

#include <cstdint>

#include "console/engine/dynamicTypes.h"
#include "console/sim/simObjectRef.h"

class SimObject;

extern std::int32_t TypeSimObjectName;
extern std::int32_t TypeSimSetRef;
extern std::int32_t TypeSimGroupRef;
extern std::int32_t TypeSimDataBlockRef;

/// What every reference type shares; the class test is the subclass's.
class SimObjectRefTypeBase : public ConsoleBaseType
{
public:
    SimObjectRefTypeBase(std::int32_t* idVariable, const char* typeName);

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable* table,
                 std::uint32_t flags) override;
    const char* getData(const void* src, const EnumTable* table, std::uint32_t flags) override;
    void* newNativeValue() override;
    void deleteNativeValue(void* value) override;

protected:
    /// Whether the found object may be the value of this type.
    virtual bool accepts(SimObject* object) const = 0;
};

/// "Type<Class>Ref": a reference that resolves to objects of class T only.
template <class T>
class SimObjectRefConsoleBaseType : public SimObjectRefTypeBase
{
public:
    using SimObjectRefTypeBase::SimObjectRefTypeBase;
    const char* typeClassName() override
    {
        const InternedString name = T::sClassRep.getClassName();
        return name.isNull() ? "" : name.c_str();
    }

protected:
    bool accepts(SimObject* object) const override { return dynamic_cast<T*>(object) != nullptr; }
};
