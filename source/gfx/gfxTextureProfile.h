// Texture profiles: one static object per kind of texture use, carrying the
// flags that decide how the texture manager and the device make textures of
// that kind, and live/created statistics per profile.
//
// Contract: profiles are static objects that live for the whole run; every
// constructed profile joins one global list, newest first. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "gfx/gfxEnums.h"

class GFXTextureObject;

class GFXTexProfile
{
public:
    enum Types : std::uint32_t
    {
        DiffuseMap = 0,
        NormalMap = 1,
    };

    /// Bit numbers within the flag set; the profile word holds them two higher.
    enum Flags : std::uint32_t
    {
        KeepSize = 1u << 0,
        NoMips = 1u << 1,
        SystemMemory = 1u << 2,
        RenderTarget = 1u << 3,
        Dynamic = 1u << 4,
        Static = 1u << 5,
        KeepBitmap = 1u << 7,
        DepthTarget = 1u << 8,
        Pooled = 1u << 9,
        NoDiscard = 1u << 10,
    };

    enum Compression : std::uint32_t
    {
        NONE = 0,
        DXT1 = 1,
        DXT2 = 2,
        DXT3 = 3,
        DXT4 = 4,
        DXT5 = 5,
    };

    GFXTexProfile(const String& name, std::uint32_t type, std::uint32_t flags,
                  std::uint32_t compression = NONE);
    GFXTexProfile(const GFXTexProfile&) = delete;
    GFXTexProfile& operator=(const GFXTexProfile&) = delete;

    const String& getName() const { return mName; }
    std::uint32_t getProfileWord() const { return mProfileWord; }
    std::uint32_t getType() const { return mProfileWord & 3u; }
    std::uint32_t getCompression() const { return (mProfileWord >> 13) & 0xFu; }
    bool testFlag(std::uint32_t flag) const { return (mProfileWord & (flag << 2)) != 0; }

    bool isNormalMap() const { return getType() == NormalMap; }
    bool doStoreBitmap() const { return testFlag(KeepBitmap); }
    bool canDownscale() const { return !testFlag(KeepSize); }
    bool noMip() const { return testFlag(NoMips); }
    bool isRenderTarget() const { return testFlag(RenderTarget); }
    bool isDynamic() const { return testFlag(Dynamic); }
    bool isSystemMemory() const { return testFlag(SystemMemory); }
    bool isZTarget() const { return testFlag(DepthTarget); }
    bool isPooled() const { return testFlag(Pooled); }
    bool canDiscard() const { return !testFlag(NoDiscard); }

    /// Statistics updates when the texture manager links or forgets a texture.
    static void countCreated(GFXTextureObject* texture);
    static void countDeleted(GFXTextureObject* texture);

    /// The newest profile; the list runs through getNext.
    static GFXTexProfile* getHead();
    GFXTexProfile* getNext() const { return mNext; }
    static std::uint32_t getProfileCount();
    /// The profile of that name (exact case); null when none.
    static GFXTexProfile* find(const char* name);
    /// One line per profile, newest first: "name liveTextures liveMB".
    static String getStatsText();

    std::uint32_t mDownscale = 0;
    std::uint32_t mLiveTextures = 0;
    std::uint32_t mLiveTexels = 0;
    std::uint32_t mLiveBytes = 0;
    std::uint32_t mCreatedTextures = 0;
    std::uint32_t mCreatedTexels = 0;
    std::uint32_t mCreatedBytes = 0;

private:
    String mName;
    std::uint32_t mProfileWord;
    GFXTexProfile* mNext;
};

extern GFXTexProfile GFXDefaultRenderTargetProfile;
extern GFXTexProfile GFXDefaultStaticDiffuseProfile;
extern GFXTexProfile GFXDefaultStaticNormalMapProfile;
extern GFXTexProfile GFXDefaultStaticDXT5nmProfile;
extern GFXTexProfile GFXDefaultPersistentProfile;
extern GFXTexProfile GFXSystemMemProfile;
extern GFXTexProfile GFXDefaultZTargetProfile;
