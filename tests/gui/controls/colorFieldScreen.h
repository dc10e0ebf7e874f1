// A control screen whose frame reads back as one scripted colour: the
// recording device draws into a target that, copied into a texture, fills
// it with that colour (or leaves it untouched once the script is cleared).
#pragma once

#include "gfx/bitmap/gBitmap.h"
#include "gui/guiScreenTest.h"
#include "support/gfxRecordingDevice.h"

namespace test
{
class ScriptedFrameTarget : public RecordingTarget
{
public:
    ScriptedFrameTarget() : RecordingTarget(Point2I(1024, 768)) {}
    void resolveTo(GFXTextureObject* texture) override
    {
        ++resolves;
        if (GBitmap* image = texture ? texture->getBitmap() : nullptr)
            image->fill(color);
    }

    ColorI color{0, 0, 0, 255};
    std::uint32_t resolves = 0;
};

class ColorFieldScreen : public GuiScreenTest
{
protected:
    ColorFieldScreen() : mFrame(new ScriptedFrameTarget) { mDevice->setActiveRenderTarget(mFrame); }
    ~ColorFieldScreen() override { mDevice->setActiveRenderTarget(mDevice->screen); }

    StrongRef<ScriptedFrameTarget> mFrame;
};
} // namespace test
