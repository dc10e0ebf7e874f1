// Keeps the Direct3D 9 back end out of the adapter list for one test, so
// that only the null adapter (and those the test subscribes) is found,
// whatever SDL video driver the environment offers. With an offscreen or
// native driver the back end would otherwise list an OpenGL adapter and a
// canvas would open a real window.
#pragma once

#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/gfxInit.h"

namespace test
{
class HeadlessAdapters
{
public:
    HeadlessAdapters()
    {
        // A fresh registry: adapters listed earlier and the signal with all
        // back ends go; the new signal then loses the Direct3D 9 one.
        GFXInit::cleanup();
        GFXInit::getRegisterDeviceSignal().removeDelegate(&GFXPCD3D9Device::listAdapters);
    }
    // The next registry starts with every back end again.
    ~HeadlessAdapters() { GFXInit::cleanup(); }
    HeadlessAdapters(const HeadlessAdapters&) = delete;
    HeadlessAdapters& operator=(const HeadlessAdapters&) = delete;
};
} // namespace test
