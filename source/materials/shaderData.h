// ShaderData: the script object that names a hand-written shader: its
// vertex and pixel files for Direct3D and for OpenGL, the pixel-shader
// version, preprocessor defines and the names of its samplers. Custom
// materials and post effects ask it for a compiled shader per list of extra
// macros; each distinct list is compiled once and kept.
//
// Contract: main thread only. getShader answers null on any failure (no
// device shaders, a missing file, a compile error) and caches nothing then,
// so the next request tries again; a missing file is reported once, while
// it stays missing. The defines are read once after
// registration; later changes to "defines" do not reach a registered object.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "console/engine/consoleObject.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"

class ShaderData : public SimObject
{
    using Parent = SimObject;

public:
    static constexpr std::uint32_t NumTextures = 8;
    /// The part of one define unit that is read; the rest is cut.
    static constexpr std::uint32_t MaxDefineLength = 2047;

    static ConcreteClassRep<ShaderData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit();

    ShaderData();
    ~ShaderData() override;

    /// Joins the list of shader data; sampler names get their leading "$".
    bool onAdd() override;
    void onRemove() override;

    /// The shader compiled with the defines and then these macros; null when
    /// it cannot be built.
    GFXShader* getShader(const Vector<ShaderMacro>& macros = Vector<ShaderMacro>());
    /// Compiles every cached shader again in place.
    void rebuildShaders();
    static void rebuildAllShaders();
    /// The position of the sampler name (a "$" put in front when missing,
    /// case ignored); false and -1 when no sampler has it.
    bool getSamplerIndex(const String& name, std::int32_t& index) const;
    const String& getSamplerName(std::uint32_t index) const { return mSamplerNames[index]; }
    /// The defines as parsed, read on first use after registration.
    const Vector<ShaderMacro>& getParsedMacros();

    /// Every registered shader data, in registration order.
    static const Vector<ShaderData*>& getShaderDataList();

    String mDXVertexShaderName;
    String mDXPixelShaderName;
    String mOGLVertexShaderName;
    String mOGLPixelShaderName;
    bool mUseDevicePixVersion = false;
    float mPixVersion = 1.0f;
    String mDefines;
    String mSamplerNames[NumTextures];
    bool mRTParams[NumTextures];

private:
    StrongRef<GFXShader> makeShader(const Vector<ShaderMacro>& macros);
    void checkSamplers(GFXShader* shader);
    void parseDefines();
    static void onLightManagerActivate(const char* name, bool activating);

    Vector<ShaderMacro> mParsedMacros;
    /// The files reported missing: a caller that asks every frame hears it once.
    std::unordered_set<std::string> mReportedMissing;
    bool mMacrosParsed = false;
    /// Keyed by the extra macros' text, with case: macro names are.
    std::unordered_map<std::string, StrongRef<GFXShader>> mShaders;
};

extern std::int32_t TypeShaderDataRef;
