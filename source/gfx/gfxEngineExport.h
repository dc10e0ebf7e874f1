// Engine exports of the graphics layer whose script functions have another
// shape: the host gets an enumeration or a struct where the script prints a
// name or a text, so the export and the script function are declared apart.
#pragma once

#include "console/engine/engineAPI.h"

/// The export "symbol" of impl (no arguments) in the scope scopeRecord.
#define GFX_ENGINE_EXPORT0(symbol, qualifiedName, name, scopeRecord, impl, prototype, doc)                 \
    QUENOR_EXPORT EngineAPI::FunctionThunk<&impl>::Result symbol()                                           \
    {                                                                                                        \
        return EngineAPI::FunctionThunk<&impl>::call(qualifiedName);                                         \
    }                                                                                                        \
    static EngineFunctionInfo engineFunction_##symbol(name, &(scopeRecord), doc, prototype, #symbol,         \
                                                      EngineAPI::FunctionThunk<&impl>::functionType(),       \
                                                      nullptr, reinterpret_cast<void*>(&symbol), 0)

/// The export "symbol" of impl, whose arguments come in the host's record.
#define GFX_ENGINE_EXPORT(symbol, qualifiedName, name, scopeRecord, impl, prototype, doc)                  \
    QUENOR_EXPORT EngineAPI::FunctionThunk<&impl>::Result symbol(EngineAPI::FunctionThunk<&impl>::Param record) \
    {                                                                                                        \
        return EngineAPI::FunctionThunk<&impl>::call(qualifiedName, record);                                 \
    }                                                                                                        \
    static EngineFunctionInfo engineFunction_##symbol(name, &(scopeRecord), doc, prototype, #symbol,         \
                                                      EngineAPI::FunctionThunk<&impl>::functionType(),       \
                                                      nullptr, reinterpret_cast<void*>(&symbol), 0)
