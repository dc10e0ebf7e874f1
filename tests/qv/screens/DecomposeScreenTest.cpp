/*
 * Drives the decomposing screen through the same script commands its icons run and checks marks,
 * shown weights, yields and refusals. The fixture loads a small item table and stands in script
 * stubs for the dialogs, so each test puts items in the inventory or equipment, opens the screen,
 * clicks icons and then decomposes. A click marks units of a stack in the window manager, which
 * updates the icon's text and the material rows; decomposing turns the marked units into material.
 * The window manager is shared between tests, so an open screen is closed when the fixture goes
 * away.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/stream/memStream.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "workshopFixture.h"

namespace decompose_screen_test
{
using namespace test;

constexpr std::uint32_t kMetal = 1400;
constexpr std::uint32_t kLeather = 1401;
// Five bolts make 5 x 0.2 = 1.0 lb, the weight the modifier test reads from the material row.
constexpr std::uint32_t kBolts = 320;  // 0.2 lb of leather each
constexpr std::uint32_t kBlade = 321;  // 1.5 lb of metal
constexpr std::uint32_t kBuckle = 322; // 1.0 lb of metal
constexpr std::uint32_t kKeepsake = 323; // not decomposable

// The records must be loaded and the script controls must exist before a test opens the screen, so
// the constructor does both and leaves the opening to the test, after it has placed its items.
class DecomposeScreen : public WorkshopGame
{
protected:
    DecomposeScreen()
    {
        std::vector<InvItemInfo> records;
        // Each item consists wholly of one material, so its weight goes to a single row and the
        // expected yields can be worked out from the weight alone.
        auto define = [&records](std::uint32_t id, float weight, std::uint32_t material, bool decomposable)
        {
            InvItemInfo info = makeItemInfo(std::int32_t(id), ItemType::Ammo);
            info.weight = weight;
            info.decomposable = decomposable ? 1 : 0;
            setMaterials(info, {{std::int32_t(material), 100}});
            records.push_back(info);
        };
        define(kBolts, 0.2f, kLeather, true);
        define(kBlade, 1.5f, kMetal, true);
        define(kBuckle, 1.0f, kMetal, true);
        define(kKeepsake, 1.0f, kMetal, false);
        records.push_back(makeItemInfo(std::int32_t(kMetal), ItemType::Material));
        records.push_back(makeItemInfo(std::int32_t(kLeather), ItemType::Material));
        loadRecords(records);

        // The stubs make results predictable: the slider returns whatever $DecomposeTestCount
        // holds, MessageBoxOK only records its text and command, and a loss coefficient of 0 lets
        // the full weight come back as material.
        std::string gui = "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(DecomposeTestProfile); $IS_items_profile = \"DecomposeTestProfile\";"
                          "new GuiControl(DecomposeDlg); new GuiControl(CountPopup); new GuiControl(DD_decomposeBtn);"
                          "new GuiControl(DD_inv_scroll_sizeholder) { extent = \"200 500\"; };"
                          "new ScriptObject(CP_slider);"
                          "function CP_slider::getValue(%this) { return $DecomposeTestCount; }"
                          "function CP_slider::setValue(%this, %value) {}"
                          "function MessageBoxOK(%title, %text, %command) { $DecomposeTestMessage = %text;"
                          "  $DecomposeTestCommand = %command; }"
                          "function getMaterialLossCoef(%level) { return 0; }"
                          "$decomposeScreenNoItemsMsg = \"Nothing to take apart\";";
        // Material rows are found by number, an image and a weight text for each of 0 to 10.
        for (int j = 0; j < 11; ++j)
            gui += "new GuiBitmapCtrl(DD_mat_img" + std::to_string(j) + "); new GuiTextCtrl(DD_cost_mat" +
                   std::to_string(j) + ");";
        (void)Con::evaluateText(gui.c_str());
    }
    ~DecomposeScreen() override
    {
        // Tests that leave the screen open rely on this close, while those that closed it
        // themselves skip it.
        if (CWindowManager::get()->getWindowState(17))
            mWindows.DecomposeScreenClose();
    }

    // Only usable once the screen is open, because opening it is what creates the numbered icons.
    static fbItemBitmapCtrl& icon(std::int32_t n)
    {
        fbItemBitmapCtrl* control = nullptr;
        EXPECT_TRUE(Sim::findObject(("DD_item_" + std::to_string(n)).c_str(), control));
        return *control;
    }
    // Reads the command text the screen stored on the icon and runs it, so a wrong index written
    // there fails the test too. The modifiers have to be set first, since the command looks at
    // them while it runs.
    static void click(std::int32_t n, std::uint8_t modifiers)
    {
        fbItemBitmapCtrl& control = icon(n);
        control.mPressModifiers = modifiers;
        (void)Con::evaluateText(eval("DD_item_" + std::to_string(n) + ".clickAction").c_str());
    }
    // The corner text reads "marked/held", such as "2/5", or just the held count, "5", when
    // nothing is marked.
    static std::string count(std::int32_t n) { return icon(n).getSlotText(fbItemBitmapCtrl::BottomRight); }
    // Adds up all stacks of the id, so it does not matter how the yield is split. Equipment is not
    // counted.
    std::int32_t held(std::uint32_t id) const
    {
        std::int32_t units = 0;
        for (const CInvItem& item : mPc.getInventory().mItems)
            if (item.id == id)
                units += item.count;
        return units;
    }

    CWindowManager& mWindows = *CWindowManager::get();
};

TEST_F(DecomposeScreen, ModifierClicksMarkPartsOfAStack)
{
    mPc.getInventory().add(CInvItem(kBolts, 5));
    mWindows.DecomposeScreenOpen();
    ASSERT_TRUE(mWindows.getWindowState(17));
    constexpr std::uint8_t shift = 0x1, ctrl = 0x4, alt = 0x10;
    struct Step
    {
        std::uint8_t modifiers;
        const char* shown;
    };
    // Each step starts from the result of the one before, so the order matters. Control adds one
    // and alt takes one away; shift with alt clears the stack and shift alone marks all of it. At
    // 5/5 another control click changes nothing, and neither do all three keys together.
    const Step steps[] = {{ctrl, "1/5"}, {ctrl, "2/5"}, {ctrl, "3/5"}, {alt, "2/5"},
                          {alt | shift, "5"}, {shift, "5/5"}, {ctrl, "5/5"}, {ctrl | alt | shift, "5/5"}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.shown);
        click(0, step.modifiers);
        EXPECT_EQ(count(0), step.shown);
    }
    // The first control click gave the stack mark 100. Alt with shift cleared it, so the shift
    // click that followed handed out the next number, 101. Changing the count of a marked stack
    // keeps its number.
    EXPECT_EQ(mPc.getInventory()[0].properties[31], 101) << "marks start at 100 and only grow";
    EXPECT_EQ(eval("DD_cost_mat0.text"), "1.0 lb");

    // A plain click on a marked stack unmarks it; on an unmarked one it asks.
    click(0, 0);
    EXPECT_EQ(count(0), "5");
    EXPECT_EQ(mPc.getInventory()[0].properties[31], 0);
    click(0, 0);
    EXPECT_TRUE(mWindows.getWindowState(8));
    // The range starts at 0, so the popup can also be answered with nothing.
    EXPECT_EQ(eval("CP_slider.range"), "0 5");
    // Zero, text that is no number and a negative count must all leave the stack unmarked.
    for (const char* chosen : {"0", "abc", "-3"})
    {
        (void)Con::evaluateText((std::string("$DecomposeTestCount = \"") + chosen + "\";").c_str());
        (void)Con::evaluateText(("DS_decomposeMultiple(" + std::to_string(icon(0).getId()) + ", 0, 0);").c_str());
        EXPECT_TRUE(mWindows.mDecomposeSelection.empty()) << chosen;
    }
    (void)Con::evaluateText("$DecomposeTestCount = 2.5;");
    (void)Con::evaluateText(("DS_decomposeMultiple(" + std::to_string(icon(0).getId()) + ", 0, 0);").c_str());
    // The fraction 2.5 rounds up to 3 and is not cut to 2.
    EXPECT_EQ(count(0), "3/5");
}

TEST_F(DecomposeScreen, OneMetalOfTwoItemsShowsOneSummedRow)
{
    mPc.getInventory().add(CInvItem(kBlade, 1));
    mPc.getInventory().add(CInvItem(kBuckle, 1));
    mPc.getInventory().add(CInvItem(kKeepsake, 1));
    mWindows.DecomposeScreenOpen();
    EXPECT_EQ(Sim::lookupObject("DD_item_2"), nullptr) << "the keepsake is not offered";
    click(0, 0);
    click(1, 0);
    EXPECT_EQ(eval("DD_mat_img0.isVisible()"), "1");
    // Blade and buckle are both metal, so 1.5 + 1.0 lb share the first row and the second stays
    // hidden.
    EXPECT_EQ(eval("DD_cost_mat0.text"), "2.5 lb");
    EXPECT_EQ(eval("DD_mat_img1.isVisible()"), "0");
    mWindows.DecomposeScreenDoDecompose();
    // One pound gives ten units, so 2.5 lb become 25.
    EXPECT_EQ(held(kMetal), 25);
    EXPECT_EQ(held(kBlade) + held(kBuckle), 0);
    EXPECT_EQ(held(kKeepsake), 1);
}

TEST_F(DecomposeScreen, EquippedStacksLoseOnlyWhatWasMarked)
{
    struct Case
    {
        std::int32_t marked, left;
    };
    // Marking all three bolts must empty the slot; marking two must leave a stack of one.
    for (const Case c : {Case{3, 0}, Case{2, 1}})
    {
        SCOPED_TRACE(c.marked);
        // Drops the leather won in the previous round, which would otherwise be counted again
        // below.
        mPc.getInventory() = ItemList();
        mPc.getEquipment()[5] = CInvItem(kBolts, 3);
        mWindows.DecomposeScreenOpen();
        // Equipment slots are passed as negative numbers, -(slot + 1), to keep them apart from
        // inventory indices from 0 up. Slot 5 therefore becomes -6.
        ASSERT_EQ(eval("DD_item_0.clickAction"),
                  "apmsDecomposeScreenSelectItem(0, " + std::to_string(icon(0).getId()) + ", -6);");
        for (std::int32_t n = 0; n < c.marked; ++n)
            click(0, 0x4);
        mWindows.DecomposeScreenDoDecompose();
        const CInvItem& slot = mPc.getEquipment()[5];
        EXPECT_EQ(slot.count, c.left);
        EXPECT_EQ(slot.isEmpty(), c.left == 0);
        EXPECT_EQ(slot.properties[31], 0) << "what is left is unmarked";
        // A bolt weighs 0.2 lb and gives two units, so three bolts give 6 and two give 4.
        EXPECT_EQ(held(kLeather), 2 * c.marked);
        mWindows.DecomposeScreenClose();
    }
}

TEST_F(DecomposeScreen, AVanishedItemYieldsNothing)
{
    mPc.getEquipment()[5] = CInvItem(kBolts, 3);
    mPc.getInventory().add(CInvItem(kBlade, 1));
    mWindows.DecomposeScreenOpen();
    click(0, 0);
    click(1, 0x1);
    // Both leave behind the screen's back.
    mPc.getInventory() = ItemList();
    mPc.getEquipment()[5] = CInvItem();
    // The marks were made while the items existed. Decomposing has to look at what is there now,
    // or it would create material out of nothing.
    mWindows.DecomposeScreenDoDecompose();
    EXPECT_EQ(held(kMetal) + held(kLeather), 0);
}

TEST_F(DecomposeScreen, NothingToDecomposeSaysSoAndItsButtonCloses)
{
    mPc.getInventory().add(CInvItem(kKeepsake, 1));
    mWindows.DecomposeScreenOpen();
    EXPECT_EQ(eval("$DecomposeTestMessage"), "Nothing to take apart");
    // The stubbed box has no button, so the test runs the recorded command itself, as pressing the
    // button would.
    EXPECT_EQ(eval("$DecomposeTestCommand"), "apmsDecomposeScreenClose();");
    (void)Con::evaluateText("apmsDecomposeScreenClose();");
    EXPECT_FALSE(mWindows.getWindowState(17));
}

// Taking apart waits while the repair screen is open, which stays; once
// it closes the decomposing screen opens.
TEST_F(DecomposeScreen, TheRepairScreenOpenKeepsItShut)
{
    mPc.getInventory().add(CInvItem(kBlade, 1));
    mWindows.RepairScreenOpen();
    ASSERT_TRUE(mWindows.getWindowState(14));
    mWindows.DecomposeScreenOpen();
    EXPECT_FALSE(mWindows.getWindowState(17));
    EXPECT_TRUE(mWindows.getWindowState(14));
    mWindows.RepairScreenClose();
    // The screen is asked for a second time here; the test does not expect the earlier, refused
    // request to be carried out by the close.
    mWindows.DecomposeScreenOpen();
    EXPECT_TRUE(mWindows.getWindowState(17));
    mWindows.DecomposeScreenClose();
}

TEST_F(DecomposeScreen, BadIndicesMarkNothing)
{
    mPc.getInventory().add(CInvItem(kBlade, 1));
    mWindows.DecomposeScreenOpen();
    const std::string id = std::to_string(icon(0).getId());
    // In turn these are an inventory index past the single item, an equipment number for slot 10
    // (-11), two icon numbers that do not exist, and an index far out of range. The last number of
    // each is also cut out, skipping the comma and the space, and passed to the count question,
    // which must not mark anything either.
    for (const std::string& args : {"0, " + id + ", 7", "0, " + id + ", -11", "5, " + id + ", 0", "-1, " + id + ", 0",
                                    "0, " + id + ", 100000000"})
    {
        SCOPED_TRACE(args);
        (void)Con::evaluateText(("apmsDecomposeScreenSelectItem(" + args + ");").c_str());
        (void)Con::evaluateText(("DS_askDecomposeCount(" + id + ", " + args.substr(args.rfind(',') + 2) + ", 0);").c_str());
        EXPECT_TRUE(mWindows.mDecomposeSelection.empty());
    }
    EXPECT_TRUE(mLog.contains("Warning: capmsDecomposeScreenSelectItem - incorrect idx."));
    (void)Con::evaluateText("apmsDecomposeScreenSelectItem(0, 999999, 0);");
    // Here the indices are good but the id belongs to no icon, and that too must leave the
    // selection empty.
    EXPECT_TRUE(mWindows.mDecomposeSelection.empty());
}
} // namespace decompose_screen_test
