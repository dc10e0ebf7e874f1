// PostEffect: a full-screen shader pass that scripts define. It names a
// ShaderData, an optional GFXStateBlockData, up to eight input textures and
// an output target, and says when in the frame it runs. Its members are post
// effects too, rendered after it, depth first, each taking the output of the
// one before as "$inTex"; the root alone sits in the manager's lists.
//
// Contract: main thread only. An effect is enabled only when its onEnabled
// callback answers true, and an enabled effect sits in exactly one list of
// the manager. A failing shader, a missing '#' input or an unsupported
// target format leave the effect invalid: it draws nothing and logs nothing.
// Members that are no post effects are refused. An on-demand effect asked
// for its texture while it renders answers the texture it has.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "console/sim/simGroup.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexBuffer.h"
#include "materials/namedTexTarget.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "postFx/postEffectCommon.h"

class GFXStateBlockData;
class SceneRenderState;
class ViewFrustum;

extern GFXTexProfile PostFxTargetProfile;
extern GFXTexProfile PostFxTextureProfile;
extern GFXTexProfile VRTextureProfile;
extern GFXTexProfile VRDepthProfile;

/// One shader constant a script set by name; parsed into the constant buffer
/// once after each change of its text.
struct PFXScriptConst
{
    String name;
    GFXShaderConstHandle* handle = nullptr;
    String value;
    bool dirty = true;

    /// Writes the value by the constant's declared type; nothing for a name
    /// the shader lacks.
    void applyTo(GFXShaderConstBuffer* buffer);
};

class PostEffect : public SimGroup
{
    using Parent = SimGroup;

public:
    static constexpr std::uint32_t NumTextures = 8;
    /// The part of one unit of a float4 array text that is read.
    static constexpr std::uint32_t MaxArrayUnitLength = 2047;

    static ConcreteClassRep<PostEffect> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    PostEffect();
    ~PostEffect() override;

    bool onAdd() override;
    void onRemove() override;
    /// Only post effects become members.
    bool acceptsAsChild(SimObject* object) override;
    /// Refuses any other object with an error line; a refused object without
    /// a group goes to the root group, so that it is not lost.
    void addObject(SimObject* object) override;

    // ---- Virtual operations, in slot order -------------------------------
    virtual void _buildScreenQuad(ViewFrustum& frustum, GFXVertexBufferRef& vb);
    virtual void _bindStateBlock(const SceneRenderState* state);
    virtual void _setShaderConstants(const SceneRenderState* state);
    virtual void _resetTransforms();
    virtual void _setupTarget(const SceneRenderState* state, bool* clearTarget);
    virtual void _bindInputTexture(std::uint32_t slot, const GFXTexHandle& inOutTex, const RectI* inViewport);
    /// The script callbacks: the host's slot when set, else the script method.
    virtual void raiseOnAdd();
    virtual void preProcess();
    virtual void setShaderConsts();
    virtual bool onEnabled();
    virtual void onDisabled();
    /// Renders the effect and then its members; inOutTex carries "$inTex" in
    /// and the last output out (empty when it drew into the current target).
    virtual void renderEffect(const SceneRenderState* state, GFXTexHandle& inOutTex,
                              const RectI* inViewport = nullptr);

    // ---- Enabling and reloading ------------------------------------------
    void enable();
    void disable();
    /// The enabled flag afterwards.
    bool toggle();
    bool isEnabled() const { return mEnabled; }
    void reload();

    // ---- Script interface ------------------------------------------------
    void setShaderConst(const String& name, const String& value);
    void setShaderMacro(const String& name, const String& value = String());
    void removeShaderMacro(const String& name);
    void clearShaderMacros();
    /// Indexes outside 0 to 7 are ignored.
    void setTexture(std::int32_t index, const String& path);
    float getAspectRatio() const;
    /// The file written, or "" when there was no disassembly or the file
    /// could not be written.
    String dumpShaderDisassembly() const;

    // ---- What the manager and tests read ---------------------------------
    PFXRenderTime getRenderTime() const { return static_cast<PFXRenderTime>(mRenderTime); }
    const String& getRenderBin() const { return mRenderBin; }
    float getRenderPriority() const { return mRenderPriority; }
    bool isValid() const { return mIsValid; }
    bool needsShaderRebuild() const { return mNeedsShaderRebuild; }
    GFXShader* getShader() const { return mShader; }
    GFXStateBlock* getStateBlock() const { return mStateBlock; }
    GFXTextureObject* getTargetTexture() const { return mTargetTex; }
    GFXTextureObject* getDepthTexture() const { return mTargetDepthStencil; }
    GFXTextureObject* getLoadedTexture(std::uint32_t slot) const { return mTextures[slot]; }
    GFXTextureObject* getActiveTexture(std::uint32_t slot) const { return mActiveTextures[slot]; }
    const RectI& getActiveViewport(std::uint32_t slot) const { return mActiveTextureViewport[slot]; }
    const String& getTextureName(std::uint32_t slot) const { return mTexFilename[slot]; }
    NamedTexTarget& getNamedTarget() { return mNamedTarget; }
    const Vector<ShaderMacro>& getShaderMacros() const { return mShaderMacros; }
    const std::unordered_map<std::string, PFXScriptConst>& getScriptConsts() const { return mShaderConsts; }
    GFXShaderConstBuffer* getConstBuffer() const { return mShaderConstBuffer; }

    // Script fields.
    String mShaderName;
    GFXStateBlockData* mStateBlockData = nullptr;
    String mTargetName;
    String mTargetDepthStencilName;
    Point2F mTargetScale{1.0f, 1.0f};
    Point2I mTargetSize{0, 0};
    GFXFormat mTargetFormat = GFXFormatR8G8B8A8;
    ColorF mTargetClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t mTargetClear = PFXTargetClear_None;
    std::int32_t mTargetViewport = PFXTargetViewport_TargetSize;
    String mTexFilename[NumTextures];
    std::int32_t mRenderTime = PFXAfterDiffuse;
    String mRenderBin;
    float mRenderPriority = 1.0f;
    bool mAllowReflectPass = false;
    bool mOnThisFrame = true;
    bool mOneFrameOnly = false;
    bool mSkip = false;

private:
    static bool setIsEnabledField(void* object, const char* index, const char* data);
    static const char* getIsEnabledField(void* object, const char* data);
    static bool writeIsEnabledField(void* object, InternedString fieldName);

    void _rebuildShader();
    void _releaseTargets(bool recurse);
    void _onLightManagerActivated(const char* name, bool activated);
    void _onTextureManagerEvent(GFXTextureManager::GFXTexCallbackCode code);
    GFXTextureObject* _namedTargetTexture(std::uint32_t index);
    void _setupConstants(const SceneRenderState* state);
    /// The viewport of a new target by targetViewport.
    RectI _targetViewport(const Point2I& targetSize) const;
    void markScriptConstsDirty();

    GFXTexHandle mTextures[NumTextures];
    NamedTexTarget mNamedTarget;
    NamedTexTarget mNamedDepthTarget;
    GFXTexHandle mActiveTextures[NumTextures];
    NamedTexTarget* mActiveNamedTarget[NumTextures] = {};
    RectI mActiveTextureViewport[NumTextures];
    GFXStateBlockRef mStateBlock;
    StrongRef<GFXShader> mShader;
    Vector<ShaderMacro> mShaderMacros;
    StrongRef<GFXShaderConstBuffer> mShaderConstBuffer;
    bool mNeedsShaderRebuild = true;
    bool mIsValid = false;
    StrongRef<GFXTextureTarget> mTarget;
    GFXTexHandle mTargetTex;
    GFXTexHandle mTargetDepthStencil;
    bool mEnabled = false;
    /// Set while the effect renders, so that its own named texture asked for
    /// meanwhile answers without rendering again.
    bool mRendering = false;
    /// The output texture wanted could not be made: the render draws nothing.
    bool mTargetFailed = false;
    std::uint32_t mShaderReloadKey = 0;
    /// Keyed with case: shader constant names are.
    std::unordered_map<std::string, PFXScriptConst> mShaderConsts;

    // Engine-supplied constant handles, looked up once per shader build.
    struct EngineConsts
    {
        GFXShaderConstHandle* targetSize = nullptr;
        GFXShaderConstHandle* oneOverTargetSize = nullptr;
        GFXShaderConstHandle* texSize[NumTextures] = {};
        GFXShaderConstHandle* rtParams[NumTextures] = {};
        GFXShaderConstHandle* targetViewport = nullptr;
        GFXShaderConstHandle* fogData = nullptr;
        GFXShaderConstHandle* fogColor = nullptr;
        GFXShaderConstHandle* eyePosWorld = nullptr;
        GFXShaderConstHandle* nearFar = nullptr;
        GFXShaderConstHandle* invNearFar = nullptr;
        GFXShaderConstHandle* worldToScreenScale = nullptr;
        GFXShaderConstHandle* matWorldToScreen = nullptr;
        GFXShaderConstHandle* matScreenToWorld = nullptr;
        GFXShaderConstHandle* matPrevScreenToWorld = nullptr;
        GFXShaderConstHandle* projectionOffset = nullptr;
        GFXShaderConstHandle* waterColor = nullptr;
        GFXShaderConstHandle* ambientColor = nullptr;
        GFXShaderConstHandle* waterFogData = nullptr;
        GFXShaderConstHandle* waterFogPlane = nullptr;
        GFXShaderConstHandle* waterDepthGradMax = nullptr;
        GFXShaderConstHandle* screenSunPos = nullptr;
        GFXShaderConstHandle* lightDirection = nullptr;
        GFXShaderConstHandle* camForward = nullptr;
        GFXShaderConstHandle* accumTime = nullptr;
        GFXShaderConstHandle* deltaTime = nullptr;
        GFXShaderConstHandle* invCameraMat = nullptr;
    } mConsts;
};

extern std::int32_t TypePostEffectRef;
