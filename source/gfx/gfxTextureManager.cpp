// Anonymous texture creation through the device.
#include "gfx/gfxTextureManager.h"

#include "console/console.h"

GFXTextureObject* GFXTextureManager::createTexture(std::uint32_t width, std::uint32_t height,
                                                   GFXFormat format, GFXTexProfile* profile,
                                                   std::uint32_t numMipLevels, std::int32_t antialiasLevel)
{
    GFXTextureObject* texture =
        _createTextureObject(height, width, 0, format, profile, numMipLevels, false, antialiasLevel, nullptr);
    if (!texture)
        Con::errorLine("GFXTextureManager - failed to create anonymous texture.");
    return texture;
}
