// Render state blocks: a description of the states to change and the
// device object made from it. Only the cull and depth groups exist so far.
#pragma once

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"

/// A group's values apply only when its defined flag is set; an undefined
/// group leaves the device's state as it is.
struct GFXStateBlockSpec
{
    bool cullDefined = false;
    GFXCullMode cullMode = GFXCullCCW;

    bool zDefined = false;
    bool zEnable = true;
    bool zWriteEnable = true;

    void setCullMode(GFXCullMode mode)
    {
        cullDefined = true;
        cullMode = mode;
    }
    void setZReadWrite(bool read, bool write)
    {
        zDefined = true;
        zEnable = read;
        zWriteEnable = write;
    }
};

/// A device-made state block; released when the last reference goes.
class GFXStateBlock : public StrongRefBase
{
public:
    explicit GFXStateBlock(const GFXStateBlockSpec& spec) : mSpec(spec) {}
    const GFXStateBlockSpec& getSpec() const { return mSpec; }

private:
    GFXStateBlockSpec mSpec;
};

using GFXStateBlockRef = StrongRef<GFXStateBlock>;
