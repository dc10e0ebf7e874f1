// The cubemap base: its place in the texture manager's cache and the
// normalisation map.
#include "gfx/gfxCubemap.h"

#include <algorithm>
#include <cmath>

#include "core/util/path.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxUtil.h"
#include "math/mPoint3.h"

// Builds the six faces of a direction-encoding cubemap and ties file-loaded cubemaps to the
// texture manager. Face bitmaps become textures that go to the derived class through initStatic,
// while setFromFile asks the manager for a cubemap by path. A stored path marks a cubemap as one
// the manager must be told about when it is destroyed.
GFXCubemap::~GFXCubemap()
{
    GFXDevice* device = GFXDevice::get();
    if (!mPath.isEmpty() && device && device->getTextureManager())
        device->getTextureManager()->releaseCubemap(this);
}

// The caller receives a newly allocated bitmap; a face of 6 or more gives null.
GBitmap* GFXCubemap::buildNormalizationFace(std::uint32_t face)
{
    // Axis, the direction along a row (with s) and down a column (with t).
    static const Point3F kAxes[FaceCount][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
    };
    if (face >= FaceCount)
        return nullptr;
    const Point3F& axis = kAxes[face][0];
    const Point3F& u = kAxes[face][1];
    const Point3F& v = kAxes[face][2];

    auto* bitmap = new GBitmap(NormalizationMapSize, NormalizationMapSize, false, GFXFormatR8G8B8);
    // Dividing by 63 rather than 64 puts the first and last texels exactly on the face's borders:
    // x = 0 gives s = -1 and x = 63 gives s = 1.
    const float step = 2.0f / static_cast<float>(NormalizationMapSize - 1);
    // Maps -1..1 to 0..255, so -1 becomes 0 and 1 becomes 255.
    const auto toByte = [](float c) { return saturatedChannelByte((c * 0.5f + 0.5f) * 255.0f); };
    for (std::uint32_t y = 0; y < NormalizationMapSize; ++y)
        for (std::uint32_t x = 0; x < NormalizationMapSize; ++x)
        {
            const float s = static_cast<float>(x) * step - 1.0f;
            const float t = static_cast<float>(y) * step - 1.0f;
            float d[3] = {axis.x + s * u.x + t * v.x, axis.y + s * u.y + t * v.y, axis.z + s * u.z + t * v.z};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length > 0.0001f)
                for (float& c : d)
                    c /= length;
            std::uint8_t* texel = bitmap->getAddress(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            texel[0] = toByte(d[0]);
            texel[1] = toByte(d[1]);
            texel[2] = toByte(d[2]);
        }
    return bitmap;
}

void GFXCubemap::initNormalizationMap()
{
    GFXTexHandle faces[FaceCount];
    for (std::uint32_t face = 0; face < FaceCount; ++face)
        (void)faces[face].setFromBitmap(buildNormalizationFace(face), &GFXDefaultStaticDiffuseProfile, true,
                                        "Cubemap");
    // The handles are local, so initStatic has to copy the faces or take its own references before
    // it returns.
    initStatic(faces);
}

bool GFXCubemapRef::setFromFile(const char* path)
{
    *this = nullptr;
    // The old cubemap is already dropped, so a missing device, manager or path leaves the
    // reference empty.
    GFXDevice* device = GFXDevice::get();
    GFXTextureManager* manager = device ? device->getTextureManager() : nullptr;
    if (manager && path)
        *this = manager->createCubemap(Quenor::Path(path));
    return isValid();
}
