// Function and callback records of the engine interface.
#include "console/engine/engineFunctions.h"

#include <cstring>

#include "console/engine/engineTypeInfo.h"

// Registers function and callback records in one global linked list and finds them again by
// binding name. Building a record is what registers it: the base constructor joins it to its
// scope, with null replaced by the root, and mNextFunction takes the old list head before the body
// puts this record there. findFunction then walks that list.
EngineFunctionInfo::EngineFunctionInfo(const char* name, EngineExportScope* scope, const char* docString,
                                       const char* prototypeString, const char* bindingName,
                                       const EngineTypeInfo* functionType,
                                       const EngineFunctionDefaultArguments* defaultArgs, void* address,
                                       std::uint32_t flags)
    : EngineExport(name, EngineExportKindFunction, scope ? scope : &EngineExportScope::root(), docString),
      mFunctionFlags(flags), mFunctionType(functionType), mDefaultArgumentValues(defaultArgs),
      mBindingName(bindingName), mPrototypeString(prototypeString), mAddress(address),
      mNextFunction(smFirstFunction)
{
    smFirstFunction = this;
}

EngineFunctionInfo* EngineFunctionInfo::findFunction(const char* bindingName)
{
    if (!bindingName)
        return nullptr;
    // A linear, case-sensitive search that compares every record it passes, so each record needs a
    // non-null binding name. If two records share a name, the one built later is found.
    for (EngineFunctionInfo* info = smFirstFunction; info; info = info->mNextFunction)
        if (std::strcmp(info->mBindingName, bindingName) == 0)
            return info;
    return nullptr;
}

const EngineTypeInfo* EngineFunctionInfo::staticGetType()
{
    // Evaluating the last argument builds the supertype's record first, so this one never points
    // at an unbuilt parent.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<EngineFunctionInfo, _Private::_AbstractClassBase<EngineFunctionInfo>>>
        sType("EngineFunctionInfo", &EngineScopes::reflection(), "Information about an engine function.",
              EngineExport::staticGetType());
    return &*sType;
}

const EngineTypeInfo* EngineFunctionInfo::getType() const
{
    return staticGetType();
}

namespace
{
// The record exists once static initialisation is over, like the other
// reflection types.
[[maybe_unused]] const EngineTypeInfo* gFunctionInfoType = EngineFunctionInfo::staticGetType();
} // namespace
