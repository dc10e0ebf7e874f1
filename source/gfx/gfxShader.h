// Shader preprocessor macros and the process-wide list every shader
// compilation receives ahead of the shader's own macros. The shader program
// itself joins this file when a device compiles shaders.
//
// Contract: main thread only. Changing the global list affects only later
// compilations.
#pragma once

#include "core/util/str.h"
#include "core/util/tVector.h"

/// One macro: NAME=value, or just NAME when the value is empty.
struct ShaderMacro
{
    String name;
    String value;

    /// "NAME=value;" or "NAME;" per macro, in list order.
    static String stringize(const Vector<ShaderMacro>& macros);
};

namespace GFXShader
{
/// Replaces the value of a macro of the same name (case-sensitive), keeping
/// its place, or appends a new one.
void addGlobalMacro(const String& name, const String& value = String());
/// Removes the first macro of the name; false when there is none.
bool removeGlobalMacro(const String& name);
const Vector<ShaderMacro>& getGlobalMacros();
} // namespace GFXShader
