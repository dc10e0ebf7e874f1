// Shaders as the device binds them, their constant buffers, and the
// process-wide list of preprocessor macros every shader compilation receives
// ahead of the shader's own. A device's shader compiles from two files, a
// pixel-shader version, macros and sampler names; the shader generator also
// gives it the per-instance vertex elements its features added.
//
// Contract: main thread only. Changing the global list affects only later
// compilations.
#pragma once

#include "core/util/path.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxResource.h"
#include "gfx/gfxVertexLayout.h"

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
    using ReloadSignal = Signal<void()>;

    String describeResource() override { return String(); }

    /// Keeps the inputs and compiles both stages; false on failure, with
    /// the device's own messages. A success refreshes the description.
    virtual bool init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
                      const Vector<ShaderMacro>& macros, const Vector<String>& samplerNames);
    /// Compiles again from the kept inputs, counts the reload and tells the
    /// reload signal; false when the compile failed.
    bool reload();
    ReloadSignal& getReloadSignal() { return mReloadSignal; }
    std::uint32_t getReloadKey() const { return mReloadKey; }

    /// "Files: %s, %s Pix Version: %0.2f\nMacros: " and the global and own
    /// macros, as of the last successful compile.
    const String& getDescription() const { return mDescription; }
    const Vector<String>& getSamplerNames() const { return mSamplerNames; }

    /// The per-instance vertex elements the shader reads (a copy).
    void setInstancingFormat(const GFXVertexLayout& layout) { mInstancingFormat = layout; }
    GFXVertexLayout& getInstancingFormat() { return mInstancingFormat; }

    /// Replaces the value of a macro of the same name (case-sensitive), keeping
    /// its place, or appends a new one.
    static void addGlobalMacro(const String& name, const String& value = String());
    /// Removes the first macro of the name; false when there is none.
    static bool removeGlobalMacro(const String& name);
    static const Vector<ShaderMacro>& getGlobalMacros();

protected:
    /// Compiles both stages from the kept inputs; false without a device.
    virtual bool compileStages() { return false; }
    void updateDescription();

    Quenor::Path mVertexFile;
    Quenor::Path mPixelFile;
    float mPixVersion = 0.0f;
    Vector<ShaderMacro> mMacros;
    Vector<String> mSamplerNames;

private:
    String mDescription;
    GFXVertexLayout mInstancingFormat;
    ReloadSignal mReloadSignal;
    std::uint32_t mReloadKey = 0;
};
