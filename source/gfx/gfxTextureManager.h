// The device's texture manager. Texture creation, caching and purging are
// filled in with the texture system; the device owns one per device.
#pragma once

class GFXTextureManager
{
public:
    GFXTextureManager() = default;
    GFXTextureManager(const GFXTextureManager&) = delete;
    GFXTextureManager& operator=(const GFXTextureManager&) = delete;
    virtual ~GFXTextureManager() = default;
};
