// Render targets: what the device draws into. Texture targets render into
// textures, window targets into a window's back buffer; the derived device
// makes both.
//
// Contract: main thread only. The device activates and deactivates targets
// when it applies a pending target change; callers never do.
#pragma once

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"
#include "math/mPoint2.h"

class GFXCubemap;
class GFXTextureObject;

class GFXTarget : public StrongRefBase, public GFXResource
{
public:
    /// Size in pixels.
    virtual Point2I getSize() = 0;
    /// Makes the target the API's current one.
    virtual void activate() {}
    /// Finishes drawing into the target when another becomes current.
    virtual void deactivate() {}
    /// True when the target changed since its last activation, so that it
    /// must be activated again.
    virtual bool hasChangedSinceActivation() { return false; }
    /// The format of what is drawn into colour 0.
    virtual GFXFormat getFormat() const { return GFXFormatR8G8B8A8; }
    /// Copies what was drawn into colour 0 to the texture, scaled to its
    /// size (water samples such copies); nothing where the device cannot.
    virtual void resolveTo(GFXTextureObject* /*texture*/) {}
    String describeResource() override { return String(); }
};

/// Renders into textures attached to it.
class GFXTextureTarget : public GFXTarget
{
public:
    enum RenderSlot
    {
        DepthStencil = 0,
        Color0 = 1,
        Color1 = 2,
        Color2 = 3,
        Color3 = 4,
    };
    /// Attaches the texture (or none) to the slot at a mip level.
    virtual void attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t mipLevel = 0) = 0;
    /// Attaches one face (+X, -X, +Y, -Y, +Z, -Z) of a cube texture to a
    /// colour slot; a device without cube targets ignores it.
    virtual void attachCubeFace(RenderSlot slot, GFXCubemap* cubemap, std::uint32_t face,
                                std::uint32_t mipLevel = 0)
    {
    }
    /// Brings what was drawn into the attached textures; nothing where
    /// drawing writes them directly.
    virtual void resolve() {}

    /// The texture that stands for the window's own depth-stencil buffer:
    /// attached to DepthStencil, a target depth-tests against the back
    /// buffer's depth. It has no pixels, belongs to no device and lives for
    /// the whole process; counted references never delete it.
    static GFXTextureObject* defaultDepthStencilMarker();
};

/// What the device renders a window into.
class GFXWindowTarget : public GFXTarget
{
public:
    /// Shows the rendered frame; false when it could not.
    virtual bool present() { return true; }
    /// Adapts the target to the window's new size or mode.
    virtual void resetForWindow() {}
};
