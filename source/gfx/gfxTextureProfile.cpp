// Texture profiles, the built-in ones and their statistics.
#include "gfx/gfxTextureProfile.h"

#include <cstring>

#include "console/engine/engineAPI.h"
#include "gfx/gfxTextureObject.h"

namespace
{
// Constant-initialised, so profiles of any file may be constructed first.
GFXTexProfile* gTexProfileHead = nullptr;
// Raised once per constructed profile and lowered nowhere, because nothing takes a profile out of
// the list.
std::uint32_t gTexProfileCount = 0;
} // namespace

// Packs the three values into one word that the inline getters take apart again: type lowest,
// flags two bits up, compression from bit 13. GFXDefaultStaticDXT5nmProfile below gives 1 | (32 <<
// 2) | (5 << 13) = 41089. Any change to these shifts has to be made in getType, testFlag and
// getCompression too.
GFXTexProfile::GFXTexProfile(const String& name, std::uint32_t type, std::uint32_t flags,
                             std::uint32_t compression)
    : mName(name), mProfileWord((type & 7u) | ((flags & 0xFFFu) << 2) | ((compression & 0xFu) << 13)),
      mNext(gTexProfileHead)
{
    // mNext took the old head in the initialiser list, so overwriting the head here loses no
    // profile.
    gTexProfileHead = this;
    ++gTexProfileCount;
}

GFXTexProfile* GFXTexProfile::getHead()
{
    return gTexProfileHead;
}

std::uint32_t GFXTexProfile::getProfileCount()
{
    return gTexProfileCount;
}

// Walks newest first, so of two profiles with the same name the later one is found. The name goes
// straight to strcmp and must not be null.
GFXTexProfile* GFXTexProfile::find(const char* name)
{
    for (GFXTexProfile* profile = gTexProfileHead; profile; profile = profile->mNext)
        if (std::strcmp(profile->mName.c_str(), name) == 0)
            return profile;
    return nullptr;
}

// The created totals only grow, while the live ones are taken back by countDeleted. A texture
// without a profile is not counted at all.
void GFXTexProfile::countCreated(GFXTextureObject* texture)
{
    GFXTexProfile* profile = texture->mProfile;
    if (!profile)
        return;
    const std::uint32_t texels = static_cast<std::uint32_t>(texture->getWidth()) *
                                 static_cast<std::uint32_t>(texture->getHeight());
    const std::uint32_t bytes = texture->estimateSize();
    ++profile->mLiveTextures;
    ++profile->mCreatedTextures;
    profile->mLiveTexels += texels;
    profile->mCreatedTexels += texels;
    profile->mLiveBytes += bytes;
    profile->mCreatedBytes += bytes;
}

// Subtracts what the texture measures now, not what was added for it. Its profile, size and
// estimate must therefore still be those countCreated saw, or the unsigned live counters drift and
// can wrap below zero.
void GFXTexProfile::countDeleted(GFXTextureObject* texture)
{
    GFXTexProfile* profile = texture->mProfile;
    if (!profile)
        return;
    --profile->mLiveTextures;
    profile->mLiveTexels -= static_cast<std::uint32_t>(texture->getWidth()) *
                            static_cast<std::uint32_t>(texture->getHeight());
    profile->mLiveBytes -= texture->estimateSize();
}

// Bytes are divided by 1048576, so three live textures of 1572864 bytes together print as "name 3
// 1.50".
String GFXTexProfile::getStatsText()
{
    String text;
    for (GFXTexProfile* profile = gTexProfileHead; profile; profile = profile->mNext)
        text += String::format("%s %d %0.2f\n", profile->mName.c_str(), static_cast<int>(profile->mLiveTextures),
                               static_cast<double>(profile->mLiveBytes) / 1048576.0);
    return text;
}

// Construction order fixes the list order: the last of these is the head
// until another file constructs a profile.
GFXTexProfile GFXDefaultRenderTargetProfile("GFXDefaultRenderTargetProfile", GFXTexProfile::DiffuseMap,
                                            GFXTexProfile::KeepSize | GFXTexProfile::NoMips |
                                                GFXTexProfile::RenderTarget);
GFXTexProfile GFXDefaultStaticDiffuseProfile("GFXDefaultStaticDiffuseProfile", GFXTexProfile::DiffuseMap,
                                             GFXTexProfile::Static);
GFXTexProfile GFXDefaultStaticNormalMapProfile("GFXDefaultStaticNormalMapProfile", GFXTexProfile::NormalMap,
                                               GFXTexProfile::Static);
// Differs from the plain normal map profile only in its compression, which defaults to NONE when
// left out.
GFXTexProfile GFXDefaultStaticDXT5nmProfile("GFXDefaultStaticDXT5nmProfile", GFXTexProfile::NormalMap,
                                            GFXTexProfile::Static, GFXTexProfile::DXT5);
// KeepBitmap makes doStoreBitmap true and KeepSize makes canDownscale false; mipmaps stay allowed,
// as NoMips is not set.
GFXTexProfile GFXDefaultPersistentProfile("GFXDefaultPersistentProfile", GFXTexProfile::DiffuseMap,
                                          GFXTexProfile::KeepSize | GFXTexProfile::Static |
                                              GFXTexProfile::KeepBitmap);
GFXTexProfile GFXSystemMemProfile("GFXSystemMemProfile", GFXTexProfile::DiffuseMap,
                                  GFXTexProfile::KeepSize | GFXTexProfile::NoMips | GFXTexProfile::SystemMemory);
// NoDiscard turns canDiscard off, which is on for the other profiles here.
GFXTexProfile GFXDefaultZTargetProfile("GFXDefaultZTargetProfile", GFXTexProfile::DiffuseMap,
                                       GFXTexProfile::KeepSize | GFXTexProfile::NoMips |
                                           GFXTexProfile::DepthTarget | GFXTexProfile::NoDiscard);

namespace
{
String scriptGetTextureProfileStats()
{
    return GFXTexProfile::getStatsText();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(getTextureProfileStats, scriptGetTextureProfileStats,
                        "String getTextureProfileStats()",
                        "Returns a list of texture profiles in the format: ProfileName TextureCount "
                        "TextureMB\n@ingroup GFX\n");
