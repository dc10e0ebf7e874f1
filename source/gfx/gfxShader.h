// Shaders as the device binds them, their constant buffers, and the
// process-wide list of preprocessor macros every shader compilation receives
// ahead of the shader's own. Compiling and constant handles join this file
// when a device compiles shaders.
//
// Contract: main thread only. Changing the global list affects only later
// compilations.
#pragma once

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxResource.h"

/// One macro: NAME=value, or just NAME when the value is empty.
struct ShaderMacro
{
    String name;
    String value;

    /// "NAME=value;" or "NAME;" per macro, in list order.
    static String stringize(const Vector<ShaderMacro>& macros);
};

/// The constants of one shader, activated before each draw.
class GFXShaderConstBuffer : public StrongRefBase
{
};

class GFXShader : public StrongRefBase, public GFXResource
{
public:
    String describeResource() override { return String(); }

    /// Replaces the value of a macro of the same name (case-sensitive), keeping
    /// its place, or appends a new one.
    static void addGlobalMacro(const String& name, const String& value = String());
    /// Removes the first macro of the name; false when there is none.
    static bool removeGlobalMacro(const String& name);
    static const Vector<ShaderMacro>& getGlobalMacros();
};
