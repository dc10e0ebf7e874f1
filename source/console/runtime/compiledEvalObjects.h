// The interpreter's object declarations, kept beside the instruction loop.
// Main thread only, like the interpreter.
#pragma once

#include <cstdint>

#include "console/runtime/scriptValue.h"
#include "console/sim/sim.h"
#include "core/strings/stringTable.h"

class CodeBlock;
class SimObject;

namespace ScriptObjects
{
/// The object's class name, the empty text when it has no class record.
const char* classNameOf(SimObject* object);

/// Creates or reuses the object of a declaration (argument 1 the class,
/// argument 2 the object name, then constructor arguments). Pops the
/// declaration's string-stack and argument frames exactly once. False, with
/// the error printed, when the declaration takes its fail path.
bool declareObject(CodeBlock& block, std::uint32_t ip, InternedString copySource, bool isDatablock,
                   bool isInternal, bool isSingleton, std::uint32_t line, std::uint32_t count,
                   ScriptValueRef* args, SimObject*& newObject);

/// Registers the declared object and puts it into its group: the enclosing
/// declaration's object (parentId) or, at top level, $instantGroup or the
/// root group. False (the object deleted) when registration fails.
bool registerObject(CodeBlock& block, std::uint32_t ip, SimObject* object, bool placeAtRoot,
                    SimObjectId parentId);
} // namespace ScriptObjects
