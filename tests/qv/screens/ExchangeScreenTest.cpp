/*
 * Checks how clicks in the loot screen change the chosen counts on its two sides, and how those
 * choices reach the icons, the quantity popup and the weight text. The fixture builds no real
 * window: it sets the open flag, points the window manager at its own two item lists and creates
 * one icon for each. A click finds the item through the icon's index field, then either changes
 * the selection directly or opens the popup, whose answer is confirmed into the same selection.
 * Because the manager outlives each test, the fixture has to undo everything it set there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/gameSystems.h"

namespace exchange_screen_test
{
using namespace test;

// The loot screen open with a sword on the left and five arrows on the
// right; the popup's slider and the weight text are script objects that
// remember what they were given.
class ExchangeScreen : public CombatGame
{
protected:
    // Lists and character are member initialisers and therefore ready when this body runs. The
    // stub objects come first, so that they exist before anything writes to the slider or the
    // weight text.
    ExchangeScreen()
    {
        (void)Con::evaluateText("new ScriptObject(CP_slider);"
                                "function CP_slider::setValue(%this, %v) { %this.value = %v; }"
                                "function CP_slider::getValue(%this) { return %this.value; }"
                                "new ScriptObject(LS_weight);"
                                "function LS_weight::setText(%this, %t) { %this.text = %t; }");
        mWindows->setWindowState(10, true);
        // The manager only borrows these lists from the fixture, which is why the destructor sets
        // both pointers back to null.
        mWindows->mExchangeLeft = &mLeft;
        mWindows->mExchangeRight = &mRight;
        mWindows->mLeftSelection.clear();
        mWindows->mRightSelection.clear();
        CGC::get()->mControlledCharId = mPc.getID();
        mLeftIcon = icon("LS_left_item_0", 0);
        mRightIcon = icon("LS_right_item_0", 0);
    }
    ~ExchangeScreen() override
    {
        // Named objects would otherwise still be registered when the next test creates its own
        // under the same names. The lookup skips a name that is no longer there. Deleting the
        // icons here also ends the life of mLeftIcon and mRightIcon, which need no further delete.
        for (const char* name : {"LS_left_item_0", "LS_right_item_0", "CP_slider", "LS_weight"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        mWindows->setWindowState(10, false);
        mWindows->setWindowState(8, false);
        mWindows->mExchangeLeft = nullptr;
        mWindows->mExchangeRight = nullptr;
        mWindows->mLeftSelection.clear();
        mWindows->mRightSelection.clear();
        // One test changes the filter, and the setting would carry over to later ones.
        mWindows->mCurrentFilter = 0;
    }

    // The itemIdx field links an icon to its entry in the list. It is an ordinary script field, so
    // a test can overwrite it with a bad value.
    static fbItemBitmapCtrl* icon(const char* name, std::int32_t index)
    {
        auto* control = new fbItemBitmapCtrl;
        EXPECT_TRUE(control->addToSim(name));
        (void)Con::evaluateFormatted("%s.itemIdx = %d;", name, index);
        return control;
    }
    static std::string script(const char* text) { return Con::evaluateText(text).getText(); }
    // Selection entries pair an item index with a count. The right list holds one stack, so its
    // first entry is the whole choice and an empty selection counts as 0.
    std::int32_t rightChosen() const
    {
        return mWindows->mRightSelection.empty() ? 0 : mWindows->mRightSelection[0].second;
    }

    CWindowManager* mWindows = CWindowManager::get();
    CCharacter& mPc = add(1, true);
    // A single item on the left and a stack of five on the right, because a plain click treats the
    // two differently.
    std::vector<CInvItem> mLeft{CInvItem(CombatSword, 1)};
    std::vector<CInvItem> mRight{CInvItem(CombatSword, 5)};
    fbItemBitmapCtrl* mLeftIcon = nullptr;
    fbItemBitmapCtrl* mRightIcon = nullptr;
};

TEST_F(ExchangeScreen, PlainClickTogglesASingleItem)
{
    (void)Con::evaluateText("apmsExchangeScreenSelectItem(0, true);");
    EXPECT_TRUE(mLeftIcon->mSelected);
    // The literal is split because a hex escape takes every hex digit after it: "\x071" would be
    // the one character 0x71.
    EXPECT_EQ(std::string(mLeftIcon->getSlotText(fbItemBitmapCtrl::TopRight)), "\x07" "1");
    ASSERT_EQ(mWindows->mLeftSelection.size(), 1u);
    (void)Con::evaluateText("apmsExchangeScreenSelectItem(0, \"TRUE\");");
    // The side may also arrive as the text "TRUE", which still means the left list. This second
    // click takes the item out again.
    EXPECT_FALSE(mLeftIcon->mSelected);
    EXPECT_EQ(std::string(mLeftIcon->getSlotText(fbItemBitmapCtrl::TopRight)), "");
    EXPECT_TRUE(mWindows->mLeftSelection.empty());
}

TEST_F(ExchangeScreen, ModifierKeysSetTheChosenCountOfAStack)
{
    // Each key has two bits, and either one counts: 1 or 2 for shift, 4 or 8 for control, 16 or 32
    // for alt. Starting from 2, control gives 3, alt gives 1, shift takes all 5, with or without
    // control, and shift with alt takes 0. Alt wins over control, giving 1, while all three
    // together leave the 2 as it was.
    struct Case
    {
        std::uint8_t modifiers;
        std::int32_t expected;
    };
    // From a chosen count of 2 in a stack of 5.
    for (const Case c : {Case{4, 3}, Case{8 | 1, 5}, Case{16, 1}, Case{32 | 2, 0}, Case{1, 5}, Case{4 | 16, 1},
                         Case{4 | 16 | 1, 2}})
    {
        SCOPED_TRACE(int(c.modifiers));
        // Confirming sets the count and does not add to it, so every case starts from 2 whatever
        // the last one left.
        mWindows->ExchangeScreenConfirmSelection(0, 2, false);
        mRightIcon->mPressModifiers = c.modifiers;
        (void)Con::evaluateText("apmsExchangeScreenSelectItem(0, 0);");
        EXPECT_EQ(rightChosen(), c.expected);
        EXPECT_EQ(mRightIcon->mSelected, c.expected > 0);
    }
    mWindows->ExchangeScreenConfirmSelection(0, 5, false);
    mRightIcon->mPressModifiers = 4;
    mWindows->ExchangeScreenSelectItem(0, false);
    EXPECT_EQ(rightChosen(), 5) << "control-click stops at the count";
    // Asking for 99 leaves the choice at the 5 items the stack has.
    mWindows->ExchangeScreenConfirmSelection(0, 99, false);
    EXPECT_EQ(rightChosen(), 5);
}

TEST_F(ExchangeScreen, PlainClickOnAStackAsksForTheQuantity)
{
    mWindows->ExchangeScreenConfirmSelection(0, 2, false);
    mWindows->ExchangeScreenSelectItem(0, false);
    EXPECT_TRUE(mWindows->getWindowState(8));
    // The popup offers 0 up to the whole stack, and its slider starts at the count already chosen,
    // here 2.
    EXPECT_EQ(script("return CP_slider.range;"), "0 5");
    EXPECT_EQ(script("return CP_slider.value;"), "2");
    EXPECT_EQ(script("return CP_btn_OK.command;").empty(), true) << "no such control in the fixture";

    (void)Con::evaluateText("CP_slider.value = 3.6;");
    (void)Con::evaluateText("apmsExchangeScreenPopupOK();");
    // The OK command reads the slider, rounds 3.6 to 4, stores that as the new choice and closes
    // the popup.
    EXPECT_FALSE(mWindows->getWindowState(8));
    EXPECT_EQ(rightChosen(), 4);
    EXPECT_EQ(std::string(mRightIcon->getSlotText(fbItemBitmapCtrl::TopRight)), "\x07" "4");
}

TEST_F(ExchangeScreen, SliderValuesRoundHalfAwayFromZero)
{
    struct Case
    {
        const char* value;
        std::int32_t expected;
    };
    // The halves tell the rounding rules apart: adding 0.5 and rounding down would turn -2.5 into
    // -2, and rounding to even would turn 2.5 into 2.
    for (const Case c : {Case{"2.5", 3}, Case{"-2.5", -3}, Case{"2.4", 2}, Case{"0", 0}})
    {
        (void)Con::evaluateFormatted("CP_slider.value = %s;", c.value);
        EXPECT_EQ(CWindowManager::splitPopupValue(), c.expected) << c.value;
    }
}

TEST_F(ExchangeScreen, AnEmptyRangeKeepsThePopupClosed)
{
    // With both ends at 5 there is nothing to choose, so the popup is refused with a warning.
    mWindows->ItemSplitPopupOpen({5, 5}, 5, true, 1.0f, "", 0);
    EXPECT_FALSE(mWindows->getWindowState(8));
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::ItemSplitPopupOpen - wrong range."));
}

TEST_F(ExchangeScreen, TheCarriedWeightFollowsTheChoice)
{
    const float carried = mPc.getWeight();
    const float most = mPc.getMaxWeight();
    mWindows->ExchangeScreenConfirmSelection(0, 3, false);
    // The weight chosen on the right comes first in the pair, then the left.
    const auto [right, left] = mWindows->getSelectedWeights();
    // Each item weighs 3, so three of them come to 9.
    EXPECT_FLOAT_EQ(right, 9.0f);
    EXPECT_FLOAT_EQ(left, 0.0f);
    const float taken = carried + 9.0f;
    // The text starts with the \x07 character once the load exceeds the maximum, and with a space
    // up to and including it.
    const std::string marker = taken <= most ? " " : "\x07";
    EXPECT_EQ(script("return LS_weight.text;"),
              marker + String::format("%1.0f/%1.0f", double(taken), double(most)).c_str());
    // Choosing 0 withdraws the items, and the text must return to the weight actually carried.
    mWindows->ExchangeScreenConfirmSelection(0, 0, false);
    EXPECT_EQ(script("return LS_weight.text;"),
              " " + std::string(String::format("%1.0f/%1.0f", double(carried), double(most)).c_str()));
}

TEST_F(ExchangeScreen, FilterClickEmptiesBothSelections)
{
    mWindows->ExchangeScreenConfirmSelection(0, 1, true);
    mWindows->ExchangeScreenConfirmSelection(0, 2, false);
    (void)Con::evaluateText("apmsSetItemFilter(3);");
    EXPECT_TRUE(mWindows->mLeftSelection.empty());
    EXPECT_TRUE(mWindows->mRightSelection.empty());
    // The filter is kept in the manager and is still 3 after the selections were emptied.
    EXPECT_EQ(CWindowManager::currentItemFilter(), 3);
}

TEST_F(ExchangeScreen, AnIndexOutsideTheListSelectsNothing)
{
    for (const char* index : {"7", "-1", "abc"})
    {
        (void)Con::evaluateFormatted("LS_right_item_0.itemIdx = \"%s\";", index);
        // Shift would take the whole stack at once without a popup, so an empty selection can only
        // come from the rejected index.
        mRightIcon->mPressModifiers = 1;
        mWindows->ExchangeScreenSelectItem(0, false);
        EXPECT_FALSE(mRightIcon->mSelected) << index;
        EXPECT_TRUE(mWindows->mRightSelection.empty()) << index;
    }
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::ExchangeScreenSelectItem - item index 7 outside the list."));
}

TEST_F(ExchangeScreen, NoExchangeScreenMeansAnUnknownWindow)
{
    // The lists and icons are still in place; the closed window flag alone must stop the click.
    mWindows->setWindowState(10, false);
    mWindows->ExchangeScreenSelectItem(0, true);
    EXPECT_FALSE(mLeftIcon->mSelected);
    EXPECT_TRUE(mLog.contains("Warning: capmsExchangeScreenSelectItem - working for an unknown window."));
}
TEST_F(ExchangeScreen, NumberedControlsOfBothPrefixesAreDeletedUpToTheFirstGap)
{
    // Number 2 is left out on the left side, so the run there ends before NC_left_3.
    for (const char* name : {"NC_left_0", "NC_left_1", "NC_left_3", "NC_right_0", "NC_right_1", "NC_other_0"})
        ASSERT_TRUE((new SimObject)->addToSim(name)) << name;
    CWindowManager::deleteNumberedControls("NC_left_", "NC_right_");
    for (const char* name : {"NC_left_0", "NC_left_1", "NC_right_0", "NC_right_1"})
        EXPECT_EQ(Sim::lookupObject(name), nullptr) << name;
    // Past the first missing number and under another prefix, controls stay.
    for (const char* name : {"NC_left_3", "NC_other_0"})
        EXPECT_NE(Sim::lookupObject(name), nullptr) << name;
    // A null prefix is skipped; the other one is still worked through.
    CWindowManager::deleteNumberedControls(nullptr, "NC_other_");
    EXPECT_EQ(Sim::lookupObject("NC_other_0"), nullptr);
    // The fixture does not know this object, so the test that kept it alive has to remove it.
    Sim::lookupObject("NC_left_3")->deleteObject();
}
} // namespace exchange_screen_test
