// Shaders as the device binds them, their constant buffers, and the
// process-wide list of preprocessor macros every shader compilation receives
// ahead of the shader's own. Compiling and constant handles join this file
// when a device compiles shaders.
//
// Contract: main thread only. Changing the global list affects only later
// compilations.
#pragma once

#include <cstdint>

#include "core/util/path.h"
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

/// One constant a compiled shader declares: its name with a leading "$",
/// its type and its element count.
struct GFXShaderConstDesc
{
    String name;
    std::uint32_t constType = 0;
    std::uint32_t arraySize = 0;
};

/// The constants of one shader, activated before each draw.
class GFXShaderConstBuffer : public StrongRefBase
{
};

class GFXShader : public StrongRefBase, public GFXResource
{
public:
    /// Constant types of texture samplers: 2D, 1D and 3D, then cube.
    static constexpr std::uint32_t SamplerConstType = 11;
    static constexpr std::uint32_t CubeSamplerConstType = 12;

    String describeResource() override { return String(); }

    /// Builds the shader from its two files for the pixel-shader version,
    /// with the global macros and then these; the sampler names give the
    /// register of each position. False, with the compiler's messages, when
    /// it cannot; a device without shaders always answers false.
    virtual bool init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
                      const Vector<ShaderMacro>& macros, const Vector<String>& samplerNames)
    {
        return false;
    }
    /// Builds again from what init kept, in place.
    virtual bool reload() { return false; }
    /// The constants of the last successful build.
    virtual Vector<GFXShaderConstDesc> getShaderConstDesc() const { return {}; }

    /// Replaces the value of a macro of the same name (case-sensitive), keeping
    /// its place, or appends a new one.
    static void addGlobalMacro(const String& name, const String& value = String());
    /// Removes the first macro of the name; false when there is none.
    static bool removeGlobalMacro(const String& name);
    static const Vector<ShaderMacro>& getGlobalMacros();
};
