// NamedTexTarget: a render result published under a global name, so that
// materials and effects can sample what another pass rendered. The owner
// fills the texture slots and the viewport; readers look the target up by
// name and keep weak references, which read null once it is destroyed.
//
// Contract: main thread only. A name belongs to at most one target.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/util/refBase.h"
#include "gfx/gfxTextureObject.h"
#include "math/mRect.h"

class NamedTexTarget : public WeakRefBase
{
public:
    static constexpr std::uint32_t TextureSlotCount = 4;
    /// Answers texture requests in place of slot 0 when set.
    using TexDelegate = std::function<GFXTextureObject*(std::uint32_t index)>;

    NamedTexTarget() = default;
    ~NamedTexTarget();
    NamedTexTarget(const NamedTexTarget&) = delete;
    NamedTexTarget& operator=(const NamedTexTarget&) = delete;

    /// True at once when the target already holds the name. Otherwise drops
    /// the former name and takes the new one; false (and no name) for an
    /// empty name or one that another target holds.
    bool registerName(const std::string& name);
    void unregister();
    bool isRegistered() const { return !mName.empty(); }
    const std::string& getName() const { return mName; }

    /// The target holding the name, or null.
    static NamedTexTarget* find(const std::string& name);

    void setTexture(std::uint32_t index, GFXTextureObject* texture);
    /// Through the delegate when one is set.
    GFXTextureObject* getTexture(std::uint32_t index = 0) const;
    void releaseTextures();

    void setViewport(const RectI& viewport) { mViewport = viewport; }
    const RectI& getViewport() const { return mViewport; }

    void setTexDelegate(TexDelegate texDelegate) { mTexDelegate = std::move(texDelegate); }

private:
    std::string mName;
    GFXTexHandle mTex[TextureSlotCount];
    RectI mViewport{0, 0, 0, 0};
    TexDelegate mTexDelegate;
};
