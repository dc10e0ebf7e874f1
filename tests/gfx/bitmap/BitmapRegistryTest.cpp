// The image format registry: order, dispatch by extension, the search for a
// file under another extension or in parent folders, and getBitmapInfo.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/resource.h"
#include "core/resourceManager.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
// Serves only as a function address: the test registers it as a format's reader and later passes
// the same address to unregisterFormat to name the entry to remove.
bool readNothing(Stream&, GBitmap*)
{
    return false;
}

bool writeNothing(GBitmap*, Stream&, std::uint32_t)
{
    return false;
}

/// The bytes of a bitmap written in the format of extension.
std::string encodedBitmap(std::uint32_t width, std::uint32_t height, const char* extension)
{
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8);
    bitmap.fill(ColorI(10, 20, 30));
    MemStream out(1024);
    EXPECT_TRUE(bitmap.writeBitmap(extension, out));
    // The length comes from getStreamSize because image data holds zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(out.getBuffer()), out.getStreamSize());
}

// A file that can't be opened gives an empty string rather than a failure here.
std::string gfxDataFile(const std::string& name)
{
    std::ifstream in(std::string(test::dataFolder()) + "/gfx/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(BitmapRegistry, TableOrderAndLookup)
{
    EXPECT_STREQ(GBitmap::getExtensionList().c_str(), "png jpeg jpg tga jng mng gif bmp ");
    const BitmapFormatRegistration* jpeg = GBitmap::findFormatRegistration("JPG");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->reader, &readJPEG);
    EXPECT_EQ(GBitmap::findFormatRegistration("png")->defaultCompression, 6u);
    EXPECT_EQ(GBitmap::findFormatRegistration("dds"), nullptr);

    // A later registration of equal priority goes first.
    BitmapFormatRegistration format;
    format.priority = 100;
    format.extensions.push_back("qrt");
    format.reader = readNothing;
    format.writer = writeNothing;
    GBitmap::registerFormat(format);
    EXPECT_STREQ(GBitmap::getExtensionList().c_str(), "qrt png jpeg jpg tga jng mng gif bmp ");
    // The reader's address is the key for removal, so the second call finds nothing and returns
    // false. The registry is static and outlives this test, so the entry has to go before other
    // tests compare the list.
    EXPECT_TRUE(GBitmap::unregisterFormat(readNothing));
    EXPECT_FALSE(GBitmap::unregisterFormat(readNothing));
    EXPECT_STREQ(GBitmap::getExtensionList().c_str(), "png jpeg jpg tga jng mng gif bmp ");
}

TEST(BitmapRegistry, UnknownExtensionsAreReported)
{
    test::LogCapture log;
    GBitmap bitmap(1, 1);
    MemStream stream(64);
    EXPECT_FALSE(bitmap.writeBitmap("xyz", stream));
    EXPECT_TRUE(log.contains("[GBitmap::writeBitmap] unable to find registration for extension [xyz]"));
    EXPECT_FALSE(bitmap.readBitmap("xyz", stream));
    EXPECT_TRUE(log.contains("[GBitmap::readBitmap] unable to find registration for extension [xyz]"));
    // Two failed calls give exactly two lines, so neither call logs anything beyond its own
    // message.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(BitmapRegistry, LoadFindsOtherExtensionsAndParentFolders)
{
    test::MountedFolder folder("bitmapload");
    // Each image gets its own width (4, 2, 3 and 1), so the width of a loaded bitmap tells which
    // file was picked.
    folder.write("art/ui/button.jpg", encodedBitmap(4, 2, "jpg"));
    folder.write("art/ui/button.bmp", encodedBitmap(2, 2, "bmp"));
    folder.write("art/frame.png", encodedBitmap(3, 1, "png"));
    folder.write("art/ui/icons/.keep", "");
    folder.write("top.png", encodedBitmap(1, 1, "png"));

    Resource<GBitmap> button = GBitmap::load("art/ui/button");
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(button->getWidth(), 4u); // the JPEG comes before the BMP
    // Loading with the extension spelled out gives the very same object as the search without one.
    EXPECT_EQ(GBitmap::load("art/ui/button.jpg").getPointer(), button.getPointer());

    Quenor::Path found;
    // The extension passed in is not the answer even though button.jpg exists: the search reports
    // the other file, button.bmp.
    EXPECT_TRUE(GBitmap::findFileWithAnyExtension("art/ui/button.jpg", &found));
    EXPECT_STREQ(found.getExtension().c_str(), "bmp");
    Vector<Quenor::Path> all;
    EXPECT_TRUE(GBitmap::findFilesWithAnyExtension("art/ui/button", &all));
    EXPECT_EQ(all.size(), 2u);
    EXPECT_FALSE(GBitmap::findFilesWithAnyExtension("art/ui/nothing"));

    // No frame.png lies in icons or ui, so the load climbs two folders to art/frame.png, the
    // bitmap 3 pixels wide.
    Resource<GBitmap> frame = GBitmap::load("art/ui/icons/frame.png");
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame->getWidth(), 3u);
    // The climb stops short of the mount's root: top.png lies there, three folders above icons,
    // and is not found. The next line gets the same result from art/ui with the mount named in the
    // path.
    EXPECT_TRUE(GBitmap::load("art/ui/icons/top.png").isNull());
    EXPECT_TRUE(GBitmap::load("bitmapload:/art/ui/top.png").isNull());
}

TEST(BitmapRegistry, UnreadableFilesGiveEmptyResources)
{
    test::MountedFolder folder("bitmapbad");
    folder.write("art/broken.png", "not a png at all");
    test::LogCapture log;
    EXPECT_TRUE(GBitmap::load("art/broken.png").isNull());
    EXPECT_TRUE(log.contains("Resource<GBitmap>::create - error reading 'art/broken.png'"));
}

TEST(BitmapRegistry, GetBitmapInfo)
{
    test::MountedFolder folder("bitmapinfo");
    folder.write("art/info.png", gfxDataFile("rgba64x32.png"));
    test::startScriptEngine();
    // The fields are separated by tabs, width and height first. A missing file gives an empty
    // string instead of zeros.
    EXPECT_EQ(test::callScriptFunction("getBitmapInfo", {"art/info.png"}), "64\t32\t4");
    EXPECT_EQ(test::callScriptFunction("getBitmapInfo", {"art/missing.png"}), "");
    test::stopScriptEngine();
}
