// The object registered for one feature kind: it emits that kind's code into
// the shaders the generator writes, tells the processed material what it
// needs (textures, registers, render targets) and may own constant setters.
// Feature objects are shared by every generation; per shader they hold only
// their output statement and process index, which the generator sets
// before and clears (reset) after each use.
//
// Contract: main thread only; not re-entrant.
#pragma once

#include <cstdint>
#include <utility>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "shadergen/shaderFeatureConstHandles.h"

class GFXShader;
class GFXVertexLayout;
class LangElement;
class Material;
class MaterialFeatureSet;
class MaterialFeatureType;
class MultiLine;
class RenderPassData;
class ShaderComponent;
class ShaderDependency;
class SimObject;
class StageTextures;
class Var;
struct MaterialFeatureData;
struct ShaderMacro;

class ShaderFeature
{
public:
    /// The material's blend operations; ToneMap is internal.
    enum Blend : std::int32_t
    {
        None = 0,
        Mul = 1,
        Add = 2,
        AddAlpha = 3,
        Sub = 4,
        LerpAlpha = 5,
        ToneMap = 6,
    };

    /// Output target bits.
    enum OutputTarget : std::uint32_t
    {
        DefaultTarget = 1,
        RenderTarget1 = 2,
        RenderTarget2 = 4,
        RenderTarget3 = 8,
    };

    /// Texture and texture-coordinate register counts.
    struct Resources
    {
        std::int32_t numTex = 0;
        std::int32_t numTexReg = 0;
    };

    ShaderFeature() = default;
    ShaderFeature(const ShaderFeature&) = delete;
    ShaderFeature& operator=(const ShaderFeature&) = delete;
    /// Frees the list, not the dependencies (members of the feature).
    virtual ~ShaderFeature() = default;

    // Back-end helpers.
    virtual Var* findVar(const char* name) = 0;
    virtual MultiLine* buildTangentSpaceMatrix(Vector<ShaderComponent*>& components, Var** matrix) = 0;
    virtual MultiLine* decodeNormalSample(LangElement* sample, LangElement* declaration, Var* normal,
                                          const MaterialFeatureData& data) = 0;
    virtual LangElement* blendColor(LangElement* element, Blend blend, LangElement* lerpElement = nullptr,
                                    std::uint32_t outputTarget = DefaultTarget) = 0;

    virtual void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
    {
        mOutput = nullptr;
    }
    virtual void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
    {
        mOutput = nullptr;
    }
    /// Also called when files are not regenerated, so a cached file compiles
    /// with the same macros.
    virtual void addPixelMacros(Vector<ShaderMacro>& macros, const MaterialFeatureData& data) {}
    virtual void addVertexMacros(Vector<ShaderMacro>& macros, const MaterialFeatureData& data) {}
    virtual Blend blendOp() { return Add; }
    virtual Resources resourceCounts(const MaterialFeatureData& data) { return {}; }
    /// Puts the feature's textures into the pass at texIndex and advances it.
    virtual void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                              RenderPassData* pass, std::uint32_t& texIndex)
    {
    }
    /// Names the feature in the generated files.
    virtual String displayName() = 0;
    /// Adds the dependency unless an equal one is listed.
    virtual void addDependency(ShaderDependency* dependency);
    virtual const Vector<ShaderDependency*>& dependencies() const { return mDependencies; }
    /// What a depth-output feature writes, for conditioners; null otherwise.
    virtual const char* outputVarName() const { return nullptr; }
    virtual std::uint32_t outputTargets(const MaterialFeatureData& data) const { return DefaultTarget; }
    /// Asked for every registered feature whether its kind joins a pass's
    /// features; one that agrees inserts it into out.
    virtual void decideFeature(Material* material, const GFXVertexLayout* layout, std::uint32_t stage,
                               const MaterialFeatureType& kind, const MaterialFeatureData& data,
                               MaterialFeatureSet& out)
    {
    }
    /// Constant setters the feature owns for one pass's shader; null when
    /// none. The caller owns the result.
    virtual ShaderFeatureConstHandles* createConstHandles(GFXShader* shader, SimObject* userObject)
    {
        return nullptr;
    }
    virtual void reset();

    LangElement* getOutput() const { return mOutput; }
    void setProcessIndex(std::int32_t index) { mProcessIndex = index; }
    std::int32_t getProcessIndex() const { return mProcessIndex; }
    void setInstancingFormat(GFXVertexLayout* layout) { mInstancingFormat = layout; }

    /// "col" for the default target, "col1" for any other.
    static const char* getOutputTargetVarName(std::uint32_t target);

protected:
    LangElement* mOutput = nullptr;
    Vector<ShaderDependency*> mDependencies;
    std::int32_t mProcessIndex = 0;
    GFXVertexLayout* mInstancingFormat = nullptr;
};
