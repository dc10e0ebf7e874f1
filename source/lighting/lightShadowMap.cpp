// The shared depth targets of shadow maps and reflections.
#include "lighting/lightShadowMap.h"

#include <vector>

#include "core/util/refBase.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
// Weak: a target goes with its last holder (and so with its device).
std::vector<WeakRefPtr<GFXTextureObject>>& depthTargetPool()
{
    static std::vector<WeakRefPtr<GFXTextureObject>> sPool;
    return sPool;
}
} // namespace

GFXTexHandle LightShadowMap::_getDepthTarget(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0 || !GFXDevice::get())
        return GFXTexHandle();
    auto& pool = depthTargetPool();
    std::erase_if(pool, [](const WeakRefPtr<GFXTextureObject>& entry) { return !entry.getPointer(); });
    for (const auto& entry : pool)
    {
        GFXTextureObject* texture = entry.getPointer();
        if (static_cast<std::uint32_t>(texture->getWidth()) == width &&
            static_cast<std::uint32_t>(texture->getHeight()) == height)
            return GFXTexHandle(texture);
    }
    GFXTexHandle target;
    if (!target.allocate(width, height, GFXFormatD24S8, &GFXDefaultZTargetProfile,
                         "LightShadowMap::_getDepthTarget()"))
        return GFXTexHandle();
    pool.emplace_back(target.getPointer());
    return target;
}
