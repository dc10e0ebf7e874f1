// NamedTexTarget: a render result published under a global name, so that
// materials and effects can sample what another pass rendered ("#name" in a
// texture field). The owner fills the texture slots, the viewport, the
// sampler state and the conditioner; readers look the target up by name and
// keep weak references, which read null once it is destroyed.
//
// Contract: main thread only. A name belongs to at most one target; names
// compare without regard to case.
#pragma once

#include <cstdint>

#include "core/util/delegate.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "math/mRect.h"

class ConditionerFeature;

class NamedTexTarget : public WeakRefBase
{
public:
    static constexpr std::uint32_t TextureSlotCount = 4;
    /// Supplies the texture of a slot in place of the stored ones.
    using TextureSource = Delegate<GFXTextureObject*(std::uint32_t index)>;

    NamedTexTarget() = default;
    virtual ~NamedTexTarget();
    NamedTexTarget(const NamedTexTarget&) = delete;
    NamedTexTarget& operator=(const NamedTexTarget&) = delete;

    /// True at once when the target already holds exactly this name.
    /// Otherwise drops the former name and takes the new one; false (and no
    /// name) for an empty name or one another target holds in any case.
    bool registerName(const String& name);
    /// Drops the name; nothing when the target holds none.
    void unregisterName();
    bool isRegistered() const { return mIsRegistered; }
    const String& getName() const { return mName; }

    /// The target holding the name in any letter case, or null.
    static NamedTexTarget* lookup(const String& name);

    /// Keeps a reference; a slot past the last is ignored.
    void setTexture(std::uint32_t index, GFXTextureObject* texture);
    /// From the texture source when one is bound, else the slot (null past
    /// the last).
    GFXTextureObject* getTexture(std::uint32_t index = 0) const;
    void releaseTextures();

    void setViewport(const RectI& viewport) { mViewport = viewport; }
    const RectI& getViewport() const { return mViewport; }
    void setSamplerState(const GFXSamplerStateSpec& state) { mSamplerState = state; }
    const GFXSamplerStateSpec& getSamplerState() const { return mSamplerState; }
    /// Not owned; null for a target whose contents are plain colours.
    void setConditioner(ConditionerFeature* conditioner) { mConditioner = conditioner; }
    ConditionerFeature* getConditioner() const { return mConditioner; }
    /// An unset delegate makes the stored textures answer again.
    void setTextureSource(const TextureSource& source) { mTextureSource = source; }
    const TextureSource& getTextureSource() const { return mTextureSource; }

    /// With a conditioner, appends "<name>Condition" and "<name>Uncondition"
    /// (the name in lower case) naming its methods, each only when the
    /// method has a name.
    void getShaderMacros(Vector<ShaderMacro>& macros);

private:
    String mName;
    bool mIsRegistered = false;
    GFXTexHandle mTextures[TextureSlotCount];
    TextureSource mTextureSource;
    RectI mViewport{0, 0, 1, 1};
    GFXSamplerStateSpec mSamplerState;
    ConditionerFeature* mConditioner = nullptr;
};
