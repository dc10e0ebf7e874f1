// What the device learns about the graphics card: its names, driver version
// and video memory, and a dictionary of named integer capabilities. After
// the hardware's own answers the profiler runs a cascade of per-card profile
// scripts (renderer, vendor family, vendor, card, driver) that may add or
// override capabilities, so known problems of cards live in script files.
//
// Contract: main thread only; the profiler lives as long as its device.
// Missing profile scripts are warned about; an undefined capability answers
// the caller's default.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "gfx/gfxEnums.h"

class GFXTexProfile;

class GFXCardProfiler
{
public:
    GFXCardProfiler() = default;
    GFXCardProfiler(const GFXCardProfiler&) = delete;
    GFXCardProfiler& operator=(const GFXCardProfiler&) = delete;
    virtual ~GFXCardProfiler() = default;

    /// The renderer's short name ("D3D9" for the Direct3D 9 profiler).
    virtual const String& getRendererString() const = 0;
    /// Sets the capabilities the hardware reports.
    virtual void setupCardCapabilities() = 0;
    /// A capability the hardware answers itself, ahead of the dictionary.
    virtual bool queryCardCap(const String& name, std::uint32_t& value) = 0;
    /// Whether textures of the format can be made for the profile; may clear
    /// autoMips when the format cannot generate its own levels.
    virtual bool queryFormat(GFXFormat format, const GFXTexProfile* profile, bool& autoMips) = 0;
    /// Fills the names and video memory, then runs the shared initialisation.
    virtual void init() = 0;

    /// Logs and inserts, or warns and replaces a capability set before.
    void setCapability(const String& name, std::uint32_t value);
    /// queryCardCap, else the dictionary (names without regard to case),
    /// else defaultValue.
    std::uint32_t queryProfile(const String& name, std::uint32_t defaultValue = 0);

    const String& getVersionString() const { return mVersionString; }
    const String& getCardString() const { return mCardDescription; }
    const String& getChipString() const { return mChipSet; }
    std::uint32_t getVideoMemoryInMB() const { return mVideoMemory; }

    /// Only the letters and digits of text.
    static String stripNonAlnum(const String& text);
    /// False for a card that lacks things by design (the null device keeps
    /// no textures and needs no profile): what it lacks is not reported.
    virtual bool reportsWhatItLacks() const { return true; }

protected:
    /// Logs the card, scans the capabilities and loads the profile scripts;
    /// the derived init runs it after filling the four values.
    void initShared();
    /// Tries R.cs, the vendor family's script, R.V.cs, R.V.C.cs, R.V.C.D.cs.
    void loadProfileScripts(const String& renderer, const String& vendor, const String& card,
                            const String& version);
    /// Executes the script of that name from the profile folder, if present.
    void loadProfileScript(const char* name);

    String mVersionString;
    String mCardDescription;
    String mChipSet;
    std::uint32_t mVideoMemory = 0;
    HashTable<String, std::uint32_t, StringNoCaseKeyTraits> mCapDictionary;
};
