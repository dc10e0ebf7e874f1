/*
 * Checks where a bitmap control gets its image, when it loads it and what it then draws. The
 * fixture writes two PNG files of different sizes into a mounted folder, so a test can tell from
 * the texture's width or height which file was loaded. Controls are created from script and put on
 * screen, then driven through sleep, wake and setBitmap. Drawing is compared as text made from the
 * draws that the device recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/game/guiChunkedBitmapCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/mountedFolder.h"

namespace
{
// Encodes a one-colour image in memory and stores it in the folder under name. The function
// returns void because ASSERT_TRUE needs that; a failed encode ends only this helper, so the file
// is then not written and the caller carries on.
void writeChunkedImage(const test::MountedFolder& folder, const char* name, std::uint32_t width,
                       std::uint32_t height)
{
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(30, 60, 90, 255));
    MemStream stream(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    // The length is passed explicitly because PNG data contains zero bytes, which would cut short
    // a string built from the pointer alone.
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

class GuiChunkedBitmapCtrlTest : public test::GuiScreenTest
{
protected:
    GuiChunkedBitmapCtrlTest()
    {
        writeChunkedImage(mFolder, "small.png", 8, 4);
        writeChunkedImage(mFolder, "large.png", 16, 32);
    }
    // Describes only the draws added by this call. The texture's size is passed along so that
    // source rectangles read in pixels, such as (0,0,8,4) for small.png; a control with no texture
    // uses 1 by 1 instead.
    std::string render(GuiControl* control)
    {
        const std::size_t first = mDevice->draws.size();
        control->onRender(control->getPosition(), RectI(0, 0, 1024, 768));
        GuiChunkedBitmapCtrl* chunked = dynamic_cast<GuiChunkedBitmapCtrl*>(control);
        GFXTextureObject* texture = chunked ? chunked->getTexture() : nullptr;
        return test::drawsText(*mDevice, first, texture ? float(texture->getWidth()) : 1.0f,
                               texture ? float(texture->getHeight()) : 1.0f);
    }

    // As a member it is constructed before the fixture's constructor body, which already writes
    // files into it.
    test::MountedFolder mFolder{"chunked"};
};
} // namespace

TEST_F(GuiChunkedBitmapCtrlTest, TheFieldOrTheVariableNamesTheImage)
{
    auto* plain = onScreen<GuiChunkedBitmapCtrl>(
        "cbPlain",
        "new GuiChunkedBitmapCtrl(cbPlain) { position = \"2 3\"; extent = \"100 50\"; bitmap = \"" +
            mFolder.path("small.png") + "\"; };");
    ASSERT_NE(plain->getTexture(), nullptr);
    EXPECT_EQ(plain->getTexture()->getWidth(), 8u);
    // The whole 8 x 4 image is stretched over the control's 100 x 50 extent at its position 2,3.
    EXPECT_EQ(render(plain), "bitmap (2,3,100,50) (0,0,8,4)\n");

    // Both sources are set, to different files: the height of 32 below can only come from
    // large.png, so the variable wins over the bitmap field.
    Con::setVariable("$cbImage", mFolder.path("large.png").c_str());
    auto* byVariable = onScreen<GuiChunkedBitmapCtrl>(
        "cbVariable", "new GuiChunkedBitmapCtrl(cbVariable) { extent = \"10 10\"; useVariable = true;"
                      " variable = \"$cbImage\"; bitmap = \"" +
                          mFolder.path("small.png") + "\"; };");
    ASSERT_NE(byVariable->getTexture(), nullptr);
    EXPECT_EQ(byVariable->getTexture()->getHeight(), 32u);
    // A changed variable shows at the next wake.
    Con::setVariable("$cbImage", mFolder.path("small.png").c_str());
    EXPECT_EQ(byVariable->getTexture()->getHeight(), 32u);
    // Sleeping drops the texture, and waking reads the variable again, which now names the image
    // of height 4.
    byVariable->onSleep();
    EXPECT_EQ(byVariable->getTexture(), nullptr);
    ASSERT_TRUE(byVariable->onWake());
    EXPECT_EQ(byVariable->getTexture()->getHeight(), 4u);

    // With no image named, the control still wakes; it just has no texture and draws nothing, even
    // with tile set.
    auto* empty =
        onScreen<GuiChunkedBitmapCtrl>("cbEmpty", "new GuiChunkedBitmapCtrl(cbEmpty) { tile = true; };");
    EXPECT_TRUE(empty->isAwake());
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(render(empty), "");
}

TEST_F(GuiChunkedBitmapCtrlTest, SetBitmapSleepsAndWakesAnAwakeControlOnce)
{
    auto* control = onScreen<GuiChunkedBitmapCtrl>(
        "cbSwap",
        "new GuiChunkedBitmapCtrl(cbSwap) { extent = \"10 10\"; };"
        "function cbSwap::onSleep(%this) { $cbSleeps++; } function cbSwap::onWake(%this) { $cbWakes++; }");
    // The counters are zeroed after the control is on screen, so a wake caused by putting it there
    // is not counted below.
    Con::setVariable("$cbSleeps", "0");
    Con::setVariable("$cbWakes", "0");
    Con::evaluateText(("cbSwap.setBitmap(\"" + mFolder.path("large.png") + "\");").c_str());
    EXPECT_EQ(Con::getVariableInt("$cbSleeps"), 1);
    EXPECT_EQ(Con::getVariableInt("$cbWakes"), 1);
    ASSERT_NE(control->getTexture(), nullptr);
    EXPECT_EQ(control->getTexture()->getWidth(), 16u);
    // Asleep, only the name changes.
    mCanvas->removeObject(control);
    // Removal from the canvas put the control to sleep, so the new name is stored without loading
    // a texture.
    control->setBitmap(mFolder.path("small.png").c_str());
    EXPECT_EQ(control->getTexture(), nullptr);
    EXPECT_STREQ(control->mBitmapName.c_str(), mFolder.path("small.png").c_str());
    mCanvas->addObject(control);
}
