// The active-device switch and the default state-block factory.
#include "gfx/gfxDevice.h"

GFXDevice::~GFXDevice()
{
    if (smActive == this)
        smActive = nullptr;
}

GFXStateBlockRef GFXDevice::createStateBlock(const GFXStateBlockSpec& spec)
{
    return GFXStateBlockRef(new GFXStateBlock(spec));
}
