/*
 * Checks how a GUI control profile holds its texture by load count, cuts its bitmap into
 * rectangles, rescales its font, resolves button sounds and copies from the default profile. Test
 * images are painted in memory, encoded as PNG and written to a mounted folder that scripts
 * address as guiprofile:/. Tests create profiles by script, find them by name and read their state
 * from C++. Load calls are counted, so an increment needs its matching decrement before the
 * texture is let go.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/memStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/core/guiControlProfile.h"
#include "sfx/sfxTrack.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// A sound track scripts can make: the track base class refuses creation.
class GuiTestTrack : public SFXTrack
{
public:
    static ConcreteClassRep<GuiTestTrack> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // Forwards to the base class so that scripts can set inherited fields, such as the description
    // the sound test assigns.
    static void registerFields() { SFXTrack::registerFields(); }
};
} // namespace

// Names SFXTrack's class record as the parent, which places the test class below SFXTrack, where
// the button sound fields look for their tracks.
ConcreteClassRep<GuiTestTrack> GuiTestTrack::sClassRep("GuiTestTrack", "TypeGuiTestTrack",
                                                       &SFXTrack::sClassRep, "", nullptr,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::DataBlockKind);

namespace
{
const ColorI kSeparator(255, 0, 255, 255);
const ColorI kPiece(10, 200, 30, 255);

// Writes an image of the given size filled with the separator colour, with
// the listed rectangles painted as pieces.
void writeArrayImage(const test::MountedFolder& folder, const char* name, std::uint32_t width,
                     std::uint32_t height, std::initializer_list<RectI> pieces)
{
    // The separator fills the whole image first, so pixels outside the listed rectangles remain
    // separators. Rectangles are half open: RectI(0, 1, 4, 8) paints columns 0 to 3 and rows 1 to
    // 8.
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    bitmap.fill(kSeparator);
    for (const RectI& piece : pieces)
        for (std::int32_t y = piece.point.y; y < piece.point.y + piece.extent.y; ++y)
            for (std::int32_t x = piece.point.x; x < piece.point.x + piece.extent.x; ++x)
                ASSERT_TRUE(
                    bitmap.setPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), kPiece));
    // The PNG is passed on with an explicit length because its bytes can include zeros, which
    // would cut short a string built from the pointer alone.
    MemStream stream(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

class GuiProfileTest : public ::testing::Test
{
protected:
    GuiProfileTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);");
    }
    ~GuiProfileTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // Gives null when the name is unknown or belongs to an object of another class. Callers use
    // the result unchecked, so the profile must have been created by script beforehand.
    static GuiControlProfile* profile(const char* name)
    {
        return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
    }

    // Both members are built before the constructor body and destroyed after the destructor body,
    // so the folder and the device outlast the Sim and the profiles that hold textures.
    test::MountedFolder mFolder{"guiprofile"};
    GFXNullDevice mDevice;
};
} // namespace

TEST_F(GuiProfileTest, TheTextureIsHeldWhileTheProfileIsLoaded)
{
    // The top row stays separator coloured and the seven rows below form one piece, which is the
    // rectangle expected at the end. The script leaves out the extension, and the image is still
    // found.
    writeArrayImage(mFolder, "plain.png", 8, 8, {RectI(0, 1, 8, 7)});
    Con::evaluateText("new GuiControlProfile(TlProfile) { bitmap = \"guiprofile:/plain\"; };");
    GuiControlProfile* p = profile("TlProfile");
    EXPECT_TRUE(p->mTextureObject.isNull());
    // The count goes to 2, then 1, then 0, and the texture is released at 0 alone. A further
    // decrement leaves the count at 0 instead of going negative.
    p->incLoadCount();
    p->incLoadCount();
    ASSERT_FALSE(p->mTextureObject.isNull());
    p->decLoadCount();
    EXPECT_FALSE(p->mTextureObject.isNull());
    p->decLoadCount();
    EXPECT_TRUE(p->mTextureObject.isNull());
    p->decLoadCount();
    EXPECT_EQ(p->getLoadCount(), 0);
    // The rectangles stay across unloads.
    EXPECT_EQ(p->getBitmapArrayRects().size(), 1u);
    EXPECT_EQ(p->getBitmapArrayRect(0), RectI(0, 1, 8, 7));
}

TEST_F(GuiProfileTest, ATextureCodePlacedIsNeverLoadedNorReleased)
{
    // The bitmap name TexHandle marks a texture that code supplies. Loading must not look for a
    // file of that name, and unloading must leave the handle in place; comparing pointers shows it
    // is the same texture.
    Con::evaluateText("new GuiControlProfile(ThProfile) { bitmap = \"TexHandle\"; };");
    GuiControlProfile* p = profile("ThProfile");
    GFXTexHandle placed;
    ASSERT_TRUE(placed.allocate(4, 4, GFXFormatR8G8B8A8, &GFXDefaultPersistentProfile, "placed"));
    p->mTextureObject = placed;
    test::LogCapture log;
    p->incLoadCount();
    p->decLoadCount();
    EXPECT_EQ(p->mTextureObject.getPointer(), placed.getPointer());
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "Failed to load profile bitmap (TexHandle)"));
}

TEST_F(GuiProfileTest, TheBitmapArrayFindsPiecesWithTheirOwnHeights)
{
    // Three pieces in one band under a separator row, parted by separator columns.
    writeArrayImage(mFolder, "three.png", 16, 12,
                    {RectI(0, 1, 4, 8), RectI(5, 1, 5, 5), RectI(11, 1, 5, 10)});
    // The top-left colour nowhere else: one piece under the first row.
    writeArrayImage(mFolder, "one.png", 6, 5, {RectI(0, 1, 6, 4), RectI(1, 0, 5, 1)});
    Con::evaluateText(
        "new GuiControlProfile(BaThree) { bitmap = \"guiprofile:/three.png\"; hasBitmapArray = true; };"
        "new GuiControlProfile(BaOne) { bitmap = \"guiprofile:/one.png\"; };"
        "new GuiControlProfile(BaNone);");
    // Columns 4 and 10 separate pieces that start at columns 0, 5 and 11. Their heights of 8, 5
    // and 10 are found separately although they share one band. Index 3 is past the end and yields
    // an empty rectangle.
    GuiControlProfile* three = profile("BaThree");
    three->incLoadCount();
    ASSERT_EQ(three->getBitmapArrayRects().size(), 3u);
    EXPECT_EQ(three->getBitmapArrayRect(0), RectI(0, 1, 4, 8));
    EXPECT_EQ(three->getBitmapArrayRect(1), RectI(5, 1, 5, 5));
    EXPECT_EQ(three->getBitmapArrayRect(2), RectI(11, 1, 5, 10));
    EXPECT_EQ(three->getBitmapArrayRect(3), RectI(0, 0, 0, 0));
    three->decLoadCount();

    // Built on demand, without loading the profile.
    EXPECT_EQ(profile("BaOne")->constructBitmapArray(), 1);
    EXPECT_EQ(profile("BaOne")->getBitmapArrayRect(0), RectI(0, 1, 6, 4));
    test::LogCapture log;
    // Without a bitmap there is nothing to cut, so the count is 0 and the log stays empty: this is
    // not treated as an error.
    EXPECT_EQ(profile("BaNone")->constructBitmapArray(), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GuiProfileTest, BadBitmapsAreReportedAndGiveNoRectangles)
{
    // The file opens with the PNG signature but holds no image data after it, so it is found and
    // then fails to decode. The other profile covers a file that does not exist.
    mFolder.write("corrupt.png", "\x89PNG\r\n\x1a\nthis is not an image");
    Con::evaluateText("new GuiControlProfile(BbMissing) { bitmap = \"guiprofile:/nowhere\"; };"
                      "new GuiControlProfile(BbCorrupt) { bitmap = \"guiprofile:/corrupt.png\"; };");
    for (const char* name : {"BbMissing", "BbCorrupt"})
    {
        GuiControlProfile* p = profile(name);
        // A new capture for each profile keeps the first profile's error from satisfying the
        // second one's check.
        test::LogCapture log;
        p->incLoadCount();
        const std::string expected =
            std::string("Failed to load profile bitmap (") + p->getBitmapName().c_str() + ")";
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, expected)) << name;
        EXPECT_TRUE(p->mTextureObject.isNull());
        // A failed load leaves nothing to cut, so the call returns 0 rather than failing. The load
        // count is still taken back afterwards, as after a successful load.
        EXPECT_EQ(p->constructBitmapArray(), 0);
        p->decLoadCount();
    }
}

TEST_F(GuiProfileTest, AnImageOfOnlyTheSeparatorColourHasNoPieces)
{
    // With no rectangles listed, all 64 pixels have the separator colour. The texture loads
    // normally, and finding no pieces is a valid result that must not log the separator error.
    writeArrayImage(mFolder, "blank.png", 8, 8, {});
    Con::evaluateText("new GuiControlProfile(NbBlank) { bitmap = \"guiprofile:/blank\"; };");
    GuiControlProfile* p = profile("NbBlank");
    test::LogCapture log;
    p->incLoadCount();
    EXPECT_FALSE(p->mTextureObject.isNull());
    EXPECT_EQ(p->constructBitmapArray(), 0);
    EXPECT_EQ(p->getBitmapArrayRect(0), RectI(0, 0, 0, 0));
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error,
                              "Failed to create bitmap array from guiprofile:/blank for "
                              "profile NbBlank - couldn't ascertain seperator color!"));
    p->decLoadCount();
}

TEST_F(GuiProfileTest, RescalingFollowsTheAuthoredSize)
{
    Con::evaluateText("new GuiControlProfile(RsFourteen) { fontSize = 14; fontRescaling = true; };"
                      "new GuiControlProfile(RsFifteen) { fontSize = 15; fontRescaling = true; };"
                      "new GuiControlProfile(RsFixed) { fontSize = 15; };");
    // 14 * 1.5 is exactly 21, while 15 * 1.5 = 22.5 drops to 22. The third profile does not ask
    // for rescaling and stays at 15.
    const struct
    {
        const char* name;
        std::int32_t expected;
    } cases[] = {{"RsFourteen", 21}, {"RsFifteen", 22}, {"RsFixed", 15}};
    for (const auto& c : cases)
    {
        profile(c.name)->rescaleFont(1.5f);
        EXPECT_EQ(profile(c.name)->mFontSize, c.expected) << c.name;
    }
    // A preference's factor past the integers holds the size at their end;
    // one that is not a number leaves it.
    const struct
    {
        float factor;
        std::int32_t expected;
    } extremes[] = {{1.0e30f, std::numeric_limits<std::int32_t>::max()},
                    {-1.0e30f, std::numeric_limits<std::int32_t>::min()},
                    {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<std::int32_t>::min()}};
    // Row order matters: the last row expects the minimum because the row before it left the size
    // there and a factor that is not a number changes nothing.
    for (const auto& e : extremes)
    {
        profile("RsFourteen")->rescaleFont(e.factor);
        EXPECT_EQ(profile("RsFourteen")->mFontSize, e.expected) << e.factor;
    }
    // The set holds the two profiles with fontRescaling on. The repeated rescales add no
    // duplicates, and neither the fixed nor the default profile joins.
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("RescalingTextSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size(), 2u);
}

TEST_F(GuiProfileTest, ButtonSoundsAreTracksFoundByName)
{
    Con::evaluateText(
        "new SFXDescription(BsDescription);"
        "new GuiTestTrack(BsClick) { description = BsDescription; };"
        "new GuiTestTrack(BsHover) { description = BsDescription; };"
        " new ScriptObject(BsNotATrack);"
        "new GuiControlProfile(BsProfile) { soundButtonDown = BsClick; soundButtonOver = BsHover; };");
    GuiControlProfile* p = profile("BsProfile");
    // Without this check, a track that failed to be created would make the next comparison pass as
    // null against null.
    ASSERT_NE(Sim::lookupObject("BsClick"), nullptr);
    EXPECT_EQ(static_cast<SimObject*>(p->getSoundButtonDown()), Sim::lookupObject("BsClick"));
    // Read from script, the field gives the track's name instead of an id.
    Con::evaluateText("$bsRead = BsProfile.soundButtonDown;");
    EXPECT_STREQ(Con::getVariableText("bsRead"), "BsClick");

    {
        test::LogCapture log;
        // An object that is not a track is refused with an error and the earlier sound stays, as
        // the check after this block shows.
        Con::evaluateText("BsProfile.soundButtonOver = BsNotATrack;");
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         "GuiControlProfile::protectedSetSoundButtonOver - no SFXTrack 'BsNotATrack'"));
    }
    EXPECT_EQ(static_cast<SimObject*>(p->getSoundButtonOver()), Sim::lookupObject("BsHover"));
    // Covers two ways to lose a sound: assigning an empty name clears the field, and deleting the
    // track clears the pointer to it, so the profile is not left with a dangling one.
    Con::evaluateText("BsProfile.soundButtonOver = \"\"; BsClick.delete();");
    EXPECT_EQ(p->getSoundButtonOver(), nullptr);
    EXPECT_EQ(p->getSoundButtonDown(), nullptr);
    Con::evaluateText("$bsRead = BsProfile.soundButtonDown;");
    EXPECT_STREQ(Con::getVariableText("bsRead"), "");
}

TEST_F(GuiProfileTest, NewProfilesStartFromTheDefaultProfile)
{
    // The default profile is changed before the others are created, since the copy happens at
    // creation. No skin file is needed because none of these profiles is loaded.
    Con::evaluateText(
        "new SFXDescription(NpDescription); new GuiTestTrack(NpClick) { description = NpDescription; };"
        "GuiDefaultProfile.bitmap = \"guiprofile:/skin\"; GuiDefaultProfile.justify = \"Center\";"
        "GuiDefaultProfile.soundButtonDown = NpClick; GuiDefaultProfile.mouseOverSelected = true;"
        "GuiDefaultProfile.fontCharset = \"GREEK\"; GuiDefaultProfile.category = \"Core\";"
        "new GuiControlProfile(NpCopy);"
        "new GuiControlProfile(NpOwn) { justify = \"Right\"; };");
    GuiControlProfile* copy = profile("NpCopy");
    ASSERT_NE(Sim::lookupObject("NpClick"), nullptr);
    EXPECT_STREQ(copy->getBitmapName().c_str(), "guiprofile:/skin");
    EXPECT_EQ(copy->mAlignment, GuiControlProfile::CenterJustify);
    EXPECT_EQ(copy->mFontCharset, TGE_GREEK_CHARSET);
    EXPECT_EQ(static_cast<SimObject*>(copy->getSoundButtonDown()), Sim::lookupObject("NpClick"));
    // These two fields were set on the default profile as well but are not inherited: the copy
    // keeps its own initial values.
    EXPECT_FALSE(copy->mMouseOverSelected);
    EXPECT_TRUE(copy->mCategory.isEmpty());
    // A field set in the object's own block wins over the copied one.
    EXPECT_EQ(profile("NpOwn")->mAlignment, GuiControlProfile::RightJustify);
}

// Needs no fixture, as the words are read straight from global profile objects. 388 is 132 + 256,
// so the two words differ in a single bit.
TEST(GuiTextureProfiles, CarryTheirFlagWords)
{
    EXPECT_EQ(GFXDefaultGUIProfile.getProfileWord(), 388u);
    EXPECT_EQ(GFXGuiCursorProfile.getProfileWord(), 132u);
}
