// The play view's damage lines over client units.
#include "qv/guiRTSTSCtrl.h"

#include <gtest/gtest.h>

#include "console/sim/simEvents.h"
#include "qv/camera/cameraFixture.h"
#include "support/logCapture.h"

namespace gui_rts_ts_ctrl_test
{
// Leaves timeAdded at its default; the first test expects it to equal the simulation's current
// time once the view has taken the line.
DamageLineInfo damageLine(const char* text, bool shortLived)
{
    DamageLineInfo line;
    line.trailingText = text;
    line.shortLived = shortLived;
    return line;
}

/// A play view over two units of an 8 x 8 world, the second one marked as a
/// client copy.
class PlayViewOverUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, and this check has to come
        // before client is used below.
        ASSERT_NE(server, nullptr);
        ASSERT_NE(client, nullptr);
        // Both units come from getClientUnit, so this added flag is what makes the view accept one
        // and refuse the other. The flags already set are kept.
        client->setNetFlags(client->getNetFlags() | NetObject::ClientGhost);
    }
    // Declared above the two units because their initialisers create characters in it.
    camtest::CameraWorld world{8, 8};
    RTSUnit* server = world.character(1, 2, 2).getClientUnit(false);
    RTSUnit* client = world.character(2, 3, 3).getClientUnit(false);
    // Not added to the simulation; the overhead calls tested here work without that.
    GuiRTSTSCtrl view;
    test::LogCapture log;
};

TEST_F(PlayViewOverUnits, DamageLinesGoOverClientUnitsAndAShortLivedOneReplacesTheLast)
{
    view.addDamageLine(damageLine("x", false), nullptr);
    EXPECT_TRUE(log.contains("Warning: GuiRTSTSCtrl::addDamageLine - tried to do this for NULL object."));
    view.addDamageLine(damageLine("x", false), server);
    EXPECT_TRUE(log.contains(
        "Warning: GuiRTSTSCtrl::addDamageLine - tried to do this for a server unit, use clients only."));
    // A refused call must not leave even an empty entry behind.
    EXPECT_TRUE(view.getOverheadInfos().empty());

    view.addDamageLine(damageLine("12", false), client);
    view.addDamageLine(damageLine("hint 1", true), client);
    view.addDamageLine(damageLine("7", false), client);
    // The four calls leave "12", "7" and "hint 2". The lasting lines both stay, "hint 1" is gone,
    // and "hint 2" stands at the end, not in the place "hint 1" had.
    view.addDamageLine(damageLine("hint 2", true), client);
    // Lines for the same unit share one entry, which is tied to the unit by its id.
    ASSERT_EQ(view.getOverheadInfos().size(), 1u);
    const OverheadInfo& info = view.getOverheadInfos()[0];
    EXPECT_EQ(info.unitId, client->getId());
    std::vector<std::string> texts;
    for (const DamageLineInfo& line : info.damageLines)
    {
        texts.emplace_back(line.trailingText.c_str());
        EXPECT_EQ(line.timeAdded, Sim::getCurrentTime());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "7", "hint 2"}));
}

TEST_F(PlayViewOverUnits, OverheadTextsReplaceEachOtherAndGoWithTheLocation)
{
    view.setOverheadText(nullptr, String("x"));
    view.setOverheadText(server, String("x"));
    EXPECT_TRUE(log.contains("Warning: GuiRTSTSCtrl::setOverheadText - tried to do this for NULL object."));
    EXPECT_TRUE(log.contains(
        "Warning: GuiRTSTSCtrl::setOverheadText - tried to do this for a server unit, use clients only."));
    EXPECT_TRUE(view.getOverheadInfos().empty());

    view.addDamageLine(damageLine("12", false), client);
    view.setOverheadText(client, String("Halt!"));
    // The second text takes the place of the first, so one text line remains and not two.
    view.setOverheadText(client, String("Who goes there?"));
    ASSERT_EQ(view.getOverheadInfos().size(), 1u);
    ASSERT_EQ(view.getOverheadInfos()[0].textLines.size(), 1u);
    EXPECT_STREQ(view.getOverheadInfos()[0].textLines[0].c_str(), "Who goes there?");
    EXPECT_EQ(view.getOverheadInfos()[0].damageLines.size(), 1u) << "a text leaves the lines alone";

    // Gives the clear something to undo: an active view and a hovered unit, besides the entry that
    // still holds a text and a damage line.
    view.mActive = true;
    view.hoveredUnitId = client->getId();
    view.clearLocationState();
    EXPECT_TRUE(view.getOverheadInfos().empty());
    EXPECT_EQ(view.hoveredUnitId, 0u);
    EXPECT_FALSE(view.mActive);
}
} // namespace gui_rts_ts_ctrl_test
