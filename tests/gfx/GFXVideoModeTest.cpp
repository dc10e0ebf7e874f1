/*
 * Parses mode strings over a default GFXVideoMode and compares the printed result, so a field that
 * the text does not set shows its earlier value.
 */
#include <gtest/gtest.h>

#include "gfx/gfxStructs.h"

TEST(GFXVideoMode, DefaultPrints)
{
    const GFXVideoMode mode;
    EXPECT_STREQ(mode.toString().c_str(), "800 600 false 32 60 0");
    EXPECT_FALSE(mode.wideScreen);
}

TEST(GFXVideoMode, ParsingOverlaysNamedFields)
{
    struct Case
    {
        const char* text;
        const char* printed;
    };
    // Zero, negative and overflowing numbers keep the old value, and parsing goes on behind them:
    // 144 still lands after the overflowing field. Only a lower-case x separates the sizes, so
    // "1024X768" loses its height.
    const Case cases[] = {
        {"1280x1024 true 16 75 4", "1280 1024 true 16 75 4"},
        {"640 480 false", "640 480 false 32 60 0"},
        {"0 0 1 0 0 0", "800 600 true 32 60 0"},
        {"1024X768", "1024 600 false 32 60 0"},
        {"x x x", "800 600 false 32 60 0"},
        {"", "800 600 false 32 60 0"},
        {"-5 -7 TRUE -1 -1 -1", "800 600 true 32 60 0"},
        {"1920 1080 yes 99999999999999999999 144", "1920 1080 false 32 144 0"},
        {"  1600x900   false  24", "1600 900 false 24 60 0"},
    };
    for (const Case& c : cases)
    {
        GFXVideoMode mode;
        mode.parseFromString(c.text);
        EXPECT_STREQ(mode.toString().c_str(), c.printed) << '"' << c.text << '"';
    }
}

TEST(GFXVideoMode, ParsingNeverSwitchesFullScreenOffAndIgnoresNull)
{
    GFXVideoMode mode;
    mode.fullScreen = true;
    mode.parseFromString("640 480 false");
    // The text said false, but a flag that is already set stays set.
    EXPECT_TRUE(mode.fullScreen);
    mode.parseFromString(nullptr);
    EXPECT_STREQ(mode.toString().c_str(), "640 480 true 32 60 0");
}
