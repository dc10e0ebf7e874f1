// A display adapter a device back end found: its names, modes, shader model
// and the function that creates a device on it.
#pragma once

#include <cstdint>

#include "core/util/delegate.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxStructs.h"

class GFXDevice;

struct GFXAdapter
{
    static constexpr std::uint32_t MaxAdapterNameLen = 512;
    using CreateDeviceInstanceDelegate = Delegate<GFXDevice*(std::uint32_t adapterIndex)>;

    GFXAdapter() { mName[0] = mOutputName[0] = '\0'; }

    /// Copies at most 511 characters of the text.
    void setName(const char* name);
    void setOutputName(const char* name);
    const char* getName() const { return mName; }
    const char* getOutputName() const { return mOutputName; }

    char mName[MaxAdapterNameLen];
    char mOutputName[MaxAdapterNameLen];
    Vector<GFXVideoMode> mAvailableModes;
    float mShaderModel = 0.0f;
    GFXAdapterType mType = GFXAdapterType_Count;
    std::uint32_t mIndex = 0;
    CreateDeviceInstanceDelegate mCreateDeviceInstanceDelegate;
};
