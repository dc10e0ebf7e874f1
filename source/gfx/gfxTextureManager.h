// The device's texture manager: it makes texture objects through the
// device and tells listeners when every texture is about to be released or
// has been recreated (around a device reset). Loading, caching by name and
// purging join this class as the texture system is built.
//
// Contract: main thread only. A texture that cannot be made is null.
#pragma once

#include <cstdint>

#include "core/util/tSignal.h"
#include "gfx/gfxEnums.h"

class GFXTexProfile;
class GFXTextureObject;

class GFXTextureManager
{
public:
    enum GFXTexCallbackCode : std::int32_t
    {
        /// Textures are being released.
        GFXZombify = 0,
        /// Textures are being recreated.
        GFXResurrect = 1,
    };
    using EventSignal = Signal<void(GFXTexCallbackCode)>;

    GFXTextureManager() = default;
    GFXTextureManager(const GFXTextureManager&) = delete;
    GFXTextureManager& operator=(const GFXTextureManager&) = delete;
    virtual ~GFXTextureManager() = default;

    /// An anonymous texture of the size and format; null when the device
    /// cannot make one.
    GFXTextureObject* createTexture(std::uint32_t width, std::uint32_t height, GFXFormat format,
                                    GFXTexProfile* profile, std::uint32_t numMipLevels,
                                    std::int32_t antialiasLevel);
    /// Raised with GFXZombify before and GFXResurrect after a device reset.
    EventSignal& getEventSignal() { return mEventSignal; }

protected:
    /// The device's texture object, made anew or into an existing one.
    virtual GFXTextureObject* _createTextureObject(std::uint32_t height, std::uint32_t width,
                                                   std::uint32_t depth, GFXFormat format,
                                                   GFXTexProfile* profile, std::uint32_t numMipLevels,
                                                   bool forceMips, std::int32_t antialiasLevel,
                                                   GFXTextureObject* existing) = 0;

private:
    EventSignal mEventSignal;
};
