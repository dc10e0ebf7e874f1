// The console type of a weak reference to a sound object given by name or
// id: it reads back the object's name, or the empty text for none or an
// unnamed object. Descriptions, tracks, environments, states and source
// groups are named this way.
//
// Contract: main thread only; one instance per type, made at start-up.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/sim/sim.h"
#include "core/util/refBase.h"

template <class T>
class SFXObjectNameType : public ConsoleBaseType
{
public:
    /// errorLevel: the multiple-argument message is an error line, else a
    /// normal line.
    SFXObjectNameType(std::int32_t* idVariable, const char* typeName, const char* className,
                      bool errorLevel = true)
        : ConsoleBaseType(sizeof(WeakRefPtr<T>), idVariable, typeName), mTypeName(typeName),
          mClassName(className), mErrorLevel(errorLevel)
    {
    }

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1)
        {
            if (mErrorLevel)
                Con::errorLine("(%s) Cannot set multiple args to a single %s.", mTypeName, mClassName);
            else
                Con::printLine("(%s) Cannot set multiple args to a single %s.", mTypeName, mClassName);
            return;
        }
        const char* text = argv[0] ? argv[0] : "";
        *static_cast<WeakRefPtr<T>*>(dest) = *text ? dynamic_cast<T*>(Sim::lookupObject(text)) : nullptr;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const T* object = static_cast<const WeakRefPtr<T>*>(src)->getPointer();
        return object && !object->getName().isNull() ? object->getName().c_str() : "";
    }
    const char* typeClassName() override { return mClassName; }
    void* newNativeValue() override { return new WeakRefPtr<T>(); }
    void deleteNativeValue(void* value) override { delete static_cast<WeakRefPtr<T>*>(value); }

private:
    const char* mTypeName;
    const char* mClassName;
    bool mErrorLevel;
};
