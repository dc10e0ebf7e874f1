// What the device learns about the graphics card: names and capabilities.
// The profile scripts and capability tables join this class as the card
// profiler is built.
#pragma once

#include "core/util/str.h"
#include "gfx/gfxEnums.h"

class GFXTexProfile;

class GFXCardProfiler
{
public:
    GFXCardProfiler() = default;
    GFXCardProfiler(const GFXCardProfiler&) = delete;
    GFXCardProfiler& operator=(const GFXCardProfiler&) = delete;
    virtual ~GFXCardProfiler() = default;

    virtual const String& getRendererString() const = 0;
    /// Reads the card's names and capabilities.
    virtual void init() {}
    /// Whether textures of the format can be made for the profile; may clear
    /// autoMips when the card cannot generate the chain for it.
    virtual bool checkFormat(GFXFormat format, const GFXTexProfile* profile, bool& autoMips) = 0;

    const String& getCardString() const { return mCardDescription; }
    const String& getChipString() const { return mChipSet; }
    const String& getVersionString() const { return mVersionString; }

protected:
    String mCardDescription;
    String mChipSet;
    String mVersionString;
};
