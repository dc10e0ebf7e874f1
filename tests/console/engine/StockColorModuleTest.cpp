/*
 * Records the name that each stock colour resolves to before the module is initialized, expects
 * the same answers afterwards, and checks one more after shutdown.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/engine/stockColor.h"
#include "core/module.h"

// The module's maps answer exactly as the table walk does.
TEST(StockColorModule, MapsAnswerAsTheTableAndComeAfterGraphics)
{
    Module* module = EngineModuleManager::findModule("StockColors");
    ASSERT_NE(module, nullptr);
    Module* gfx = EngineModuleManager::findModule("GFX");
    ASSERT_NE(gfx, nullptr);
    EXPECT_TRUE(module->mustRunAfter(gfx, Module::ModeInitialize));

    std::vector<std::string> walked;
    // The trip goes from name to colour and back. Names that share a colour get one answer between
    // them, so the result may differ from getName(i) and is recorded instead of assumed.
    for (std::uint32_t i = 0; i < StockColor::count; ++i)
        walked.push_back(StockColor::nameOfColor(StockColor::findColorI(StockColor::getName(i))));

    // Must follow the loop above, which needs the answers given before the module starts.
    module->initialize();
    for (std::uint32_t i = 0; i < StockColor::count; ++i)
    {
        const char* name = StockColor::getName(i);
        // Upper case shows that the look-up ignores case. The cast to unsigned char matters
        // because toupper is undefined for negative values.
        const std::string upper = [&]
        {
            std::string text(name);
            for (char& c : text)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return text;
        }();
        EXPECT_TRUE(StockColor::isStockName(upper.c_str())) << name;
        EXPECT_EQ(StockColor::nameOfColor(StockColor::findColorI(name)), walked[i]) << name;
        EXPECT_EQ(StockColor::nameOfColor(StockColor::findColorF(name)), walked[i]) << name;
    }
    EXPECT_STREQ(StockColor::nameOfColor(ColorI(0, 255, 255, 255)), "Aqua");
    EXPECT_STREQ(StockColor::nameOfColor(ColorI(1, 2, 3, 4)), "");
    EXPECT_FALSE(StockColor::isStockName("NoSuchColour"));
    module->shutdown();
    EXPECT_STREQ(StockColor::nameOfColor(ColorI(255, 0, 255, 255)), "Fuchsia");
}
