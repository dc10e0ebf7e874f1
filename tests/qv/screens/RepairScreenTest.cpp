// The repair screen over a party of two: which damaged pieces it lists,
// the material rows the chosen pieces need, and the all-or-nothing repair.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/stream/memStream.h"
#include "gui/controls/guiTextCtrl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/gameSystems.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/windowManager.h"
#include "support/programRun.h"
#include "support/testPaths.h"

namespace repair_screen_test
{
using namespace test;

// Drives the repair screen through script calls, against a small item database built in memory and
// a party of two. RepairScreenRefreshItems lists the damaged pieces as RD_item_N icons, a click
// chooses or drops one, and the RD_cost_matN rows and the button then follow from the summed needs
// and the materials in mPc's pack. A need is the piece's weight times the script's coefficient,
// split by material share, so 10 lb at 0.5 asks for 5.0 lb. Pieces have to be in place before the
// refresh, since the icons are built there.
enum RepairItem : std::uint32_t
{
    IronArmour = 300,   // 10 lb, all metal
    MixedArmour = 301,  // 10 lb, half metal, half leather
    PlainHelmet = 302,  // 4 lb, all metal
    PatchedArmour = 303, // 8 lb, four non-metal materials of a quarter each
    Metal = 1400,
    Leather = 1401,
    Cloth = 1402,
    Wood = 1403,
    Bone = 1404,
};

class RepairScreen : public CombatGame
{
protected:
    RepairScreen()
    {
        std::vector<InvItemInfo> records;
        // Every piece gets the same protection of 4, so under the game's own coefficient damage 1
        // stands for a quarter of the weight. The material shares are percentages and add up to
        // 100.
        const auto armour = [&](std::uint32_t id, std::int16_t type, float weight,
                                std::vector<std::pair<std::int32_t, std::int16_t>> materials)
        {
            define(records, id, type,
                   [&](InvItemInfo& info)
                   {
                       info.weight = weight;
                       info.damageReduction = 4;
                       setMaterials(info, materials);
                   });
        };
        armour(IronArmour, ItemType::Armour, 10.0f, {{Metal, 100}});
        armour(MixedArmour, ItemType::Armour, 10.0f, {{Metal, 50}, {Leather, 50}});
        armour(PlainHelmet, ItemType::Helmet, 4.0f, {{Metal, 100}});
        armour(PatchedArmour, ItemType::Armour, 8.0f, {{Leather, 25}, {Cloth, 25}, {Wood, 25}, {Bone, 25}});
        for (std::uint32_t id : {Metal, Leather, Cloth, Wood, Bone})
            define(records, id, ItemType::Material, [](InvItemInfo&) {});
        const std::string bytes = itemsFile(records);
        // The stream reads straight from bytes, so that string has to outlive the load. The last
        // argument turns writing off, as the const_cast requires.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "repair.dat");

        const std::int32_t party = CPartySystem::get()->addParty("RepairParty", 0);
        for (CCharacter* member : {&mPc, &mSecond})
        {
            member->setPartyID(party);
            CPartySystem::get()->addMemberToParty(member->getID(), party, 0);
        }
        mSecond.setName("Brena");
        // Decides whose party the screen lists. One test points it at mSecond to show this.
        CGC::get()->mControlledCharId = mPc.getID();

        (void)Con::evaluateText(
            "$repCoef = 0.5; function getArmourReductionCoef(%now, %full) { return $repCoef; }"
            "function MessageBoxOK(%title, %text, %command) { $repBox = %text @ \"|\" @ %command; }"
            "$apmsEquippedTxt = \"equipped\"; $apmsInventoryTxt = \"in the pack\";"
            "$repairScreenNoItemsMsg = \"Nothing \\\"needs\\\" mending\"; $repairScreen_MatRequired = \"needs\";"
            "$LangMetal0 = \"bronze\"; $LangMetal1 = \"iron\"; $LangMetal2 = \"steel\";"
            "loadStringCollection(\"Metal Names\", \"LangMetal\");"
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(RepIconProfile); $IS_items_profile = \"RepIconProfile\";"
            "new GuiScrollCtrl(RD_inv_scroll) { extent = \"100 300\";"
            "  new GuiControl(RD_inv_scroll_sizeholder) { extent = \"100 500\"; }; };"
            "new GuiControl(RD_repair_mat) { visible = 0; };"
            "new GuiButtonCtrl(RD_repairBtn);"
            "for (%i = 0; %i < 8; %i++) { new GuiBitmapCtrl(\"RD_mat_img\" @ %i);"
            "  new GuiTextCtrl(\"RD_cost_mat\" @ %i); }");
    }

    // Damage 0 makes an intact piece, which the list leaves out. The metal number picks the name
    // and the stack that can mend it: 1 is "iron" and 2 is "steel", from the $LangMetal variables.
    static CInvItem damaged(std::uint32_t id, std::int32_t damage, std::int32_t metal = 1)
    {
        CInvItem item(id, 1);
        item.properties[CInvItem::PropDamageTaken] = damage;
        item.properties[CInvItem::PropMetal] = metal;
        return item;
    }
    /// A material stack of tenths of a pound.
    static CInvItem material(std::uint32_t id, std::int32_t tenths, std::int32_t metal = 0)
    {
        // The count itself carries the weight, so 5 shows as 0.5 lb and 100 as 10.0 lb. A metal
        // stack only serves pieces with the same metal number.
        CInvItem item(id, tenths);
        item.properties[CInvItem::PropMetal] = metal;
        return item;
    }
    // Wraps the expression in a return so the script's result comes back as text. Booleans
    // therefore compare against "1".
    static std::string eval(const std::string& expression)
    {
        return Con::evaluateText(("return " + expression + ";").c_str()).getText();
    }
    static fbItemBitmapCtrl* icon(std::int32_t n)
    {
        // Starts as null so that a missing icon comes back as null, which the tests use to find
        // the end of the list.
        fbItemBitmapCtrl* control = nullptr;
        (void)Sim::findObject(("RD_item_" + std::to_string(n)).c_str(), control);
        return control;
    }
    /// Clicks the icon as its own click action does.
    static void click(std::int32_t n) { (void)Con::evaluateText(eval("RD_item_" + std::to_string(n) + ".clickAction").c_str()); }
    // Gives the row's text whether or not the row is visible; rowShown tells that. A missing
    // control yields a word that no expected row matches.
    static std::string row(std::int32_t n)
    {
        GuiTextCtrl* text = nullptr;
        return Sim::findObject(("RD_cost_mat" + std::to_string(n)).c_str(), text) ? text->getText() : "missing";
    }
    static bool rowShown(std::int32_t n) { return eval("RD_cost_mat" + std::to_string(n) + ".isVisible()") == "1"; }
    static std::string tooltip(std::int32_t n) { return eval("RD_mat_img" + std::to_string(n) + ".tooltip"); }
    static bool buttonActive() { return eval("RD_repairBtn.isActive()") == "1"; }
    /// need and have in pounds with the colour of the need.
    static std::string rowText(char colour, const char* need, const char* have)
    {
        // The leading byte is the colour code, 7 once a need is short and 1 while it is covered,
        // and \x01 returns to colour 1 for the rest. The space after \x01 also ends the hex
        // escape, which would otherwise take in a following hex digit.
        return std::string(1, colour) + need + " lb\x01 / " + have + " lb";
    }
    ItemList& pack() { return mPc.getInventory(); }

    // Both references are bound before the constructor body runs, which is why the body can
    // already put them into the party.
    CCharacter& mPc = add(1, true);
    CCharacter& mSecond = add(2);
};

TEST_F(RepairScreen, ListsDamagedPiecesWithWhereTheyAre)
{
    // Of the six items set up here only two qualify: the armour with damage 2 in mPc's pack and
    // the helmet mSecond wears. The worn MixedArmour is intact and the sword is no armour.
    pack().add(damaged(IronArmour, 0));
    pack().add(damaged(IronArmour, 2));
    pack().add(CInvItem(CombatSword, 1));
    mPc.getEquipment()[3] = damaged(MixedArmour, 0);
    mSecond.getEquipment()[2] = damaged(PlainHelmet, 1);
    mSecond.getInventory().add(damaged(IronArmour, 3)) /* a member's own pack is the party's, not listed */;
    CWindowManager::get()->RepairScreenRefreshItems();

    ASSERT_NE(icon(0), nullptr);
    ASSERT_NE(icon(1), nullptr);
    EXPECT_EQ(icon(2), nullptr) << "undamaged pieces and other kinds are not listed";
    EXPECT_STREQ(icon(0)->getSlotText(fbItemBitmapCtrl::TopLeft), "in the pack");
    // 10 lb times the fixture's coefficient of 0.5.
    EXPECT_STREQ(icon(0)->getSlotText(fbItemBitmapCtrl::BottomLeft), "needs 5.0 lb");
    // The last argument tells where the piece is. Pack index 1 is passed as 1, while the helmet in
    // equipment slot 2 is passed as -3 below, which fits -(slot + 1) and keeps slot 0 apart from
    // pack index 0.
    EXPECT_EQ(eval("RD_item_0.clickAction"), "apmsRepairSelectItem(0, \"RD_item_0\", 1);");
    EXPECT_STREQ(icon(1)->getSlotText(fbItemBitmapCtrl::TopLeft), "Brena equipped");
    EXPECT_EQ(eval("RD_item_1.clickAction"), "apmsRepairSelectItem(1, \"RD_item_1\", -3);");
    // The second icon starts exactly where the first one ends, with no gap.
    EXPECT_EQ(icon(1)->getPosition().y, icon(0)->getPosition().y + icon(0)->getExtent().y);
    for (std::int32_t n = 0; n < 8; ++n)
        EXPECT_FALSE(rowShown(n)) << n;
    EXPECT_FALSE(buttonActive()) << "nothing chosen";
}

TEST_F(RepairScreen, RowsSumOneMetalAndSplitTwo)
{
    struct Case
    {
        // The first piece is always metal 1, so this decides whether the two needs of 5.0 lb share
        // a row. Metal 1 gives one iron row of 10.0, metal 2 gives 5.0 each for iron and steel.
        std::int32_t secondMetal;
        std::vector<std::string> rows;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {1, {rowText(7, "10.0", "0.0")}, {"iron"}},
        {2, {rowText(7, "5.0", "0.0"), rowText(7, "5.0", "0.0")}, {"iron", "steel"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondMetal);
        // Both cases run on the same characters, so the pack is emptied first. The refresh below
        // also has to forget the earlier choices, or the clicks would drop the pieces instead of
        // choosing them.
        pack() = ItemList();
        pack().add(damaged(IronArmour, 2, 1));
        pack().add(damaged(IronArmour, 2, c.secondMetal));
        CWindowManager::get()->RepairScreenRefreshItems();
        click(0);
        click(1);
        for (std::size_t n = 0; n < c.rows.size(); ++n)
        {
            EXPECT_EQ(row(std::int32_t(n)), c.rows[n]) << n;
            EXPECT_EQ(tooltip(std::int32_t(n)), c.names[n]) << n;
        }
        // Looks at the first row past the expected ones, so a surplus row left from the case
        // before would be caught.
        EXPECT_FALSE(rowShown(std::int32_t(c.rows.size())));
        EXPECT_FALSE(buttonActive());
    }
}

TEST_F(RepairScreen, ACoefficientOfZeroRepairsForNothing)
{
    (void)Con::evaluateText("$repCoef = 0;");
    pack().add(damaged(MixedArmour, 4));
    CWindowManager::get()->RepairScreenRefreshItems();
    click(0);
    // Each material of the piece still gets its row at a need of zero. Having 0.0 covers needing
    // 0.0, so the colour is 1 and the button is active with no material in the pack.
    EXPECT_EQ(row(0), rowText(1, "0.0", "0.0"));
    EXPECT_EQ(row(1), rowText(1, "0.0", "0.0"));
    ASSERT_TRUE(buttonActive());
    (void)Con::evaluateText("apmsRepairScreenDoRepair();");
    ASSERT_EQ(pack().size(), 1u);
    EXPECT_EQ(pack()[0].properties[CInvItem::PropDamageTaken], 0);
    EXPECT_EQ(icon(0), nullptr) << "the list is rebuilt without the mended piece";
}

// The game's own coefficient: mending asks back the share of the weight
// that the damage took of the piece's protection, all of it for a piece
// worn through or past it, split over its materials by their shares.
TEST_F(RepairScreen, TheGamesCoefficientAsksForTheWeightTheDamageTook)
{
    // Takes only the one function out of the game's script and evaluates it, which replaces the
    // fixture's stub of the same name. The rest of the script is not run.
    const std::string rules =
        test::fileBytes(std::filesystem::path(test::gameFolder()) / "scripts" / "rules.cs");
    const std::size_t from = rules.find("function getArmourReductionCoef(");
    ASSERT_NE(from, std::string::npos);
    // The function ends at the first closing brace that stands alone at the start of a line;
    // indented inner braces do not match. The three characters of the match are included in the
    // cut.
    const std::size_t to = rules.find("\n}\n", from);
    ASSERT_NE(to, std::string::npos);
    (void)Con::evaluateText(rules.substr(from, to + 3 - from).c_str());
    struct Case
    {
        std::uint32_t item;
        std::int32_t damage;
        const char* needs;
        std::vector<std::string> rows;
    };
    // Every piece protects 4.
    const Case cases[] = {
        {PlainHelmet, 1, "needs 1.0 lb", {rowText(7, "1.0", "0.0")}},
        {PlainHelmet, 3, "needs 3.0 lb", {rowText(7, "3.0", "0.0")}},
        {PlainHelmet, 4, "needs 4.0 lb", {rowText(7, "4.0", "0.0")}},
        {PlainHelmet, 6, "needs 4.0 lb", {rowText(7, "4.0", "0.0")}},
        {MixedArmour, 2, "needs 5.0 lb", {rowText(7, "2.5", "0.0"), rowText(7, "2.5", "0.0")}},
    };
    // The need works out as weight times damage over 4, with the damage capped at 4. The 4 lb
    // helmet needs 1.0 at damage 1 and 4.0 at both 4 and 6. MixedArmour at damage 2 needs 10 * 2 /
    // 4 = 5.0, shown as two rows of 2.5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.item) + " damaged " + std::to_string(c.damage));
        pack() = ItemList();
        pack().add(damaged(c.item, c.damage));
        CWindowManager::get()->RepairScreenRefreshItems();
        ASSERT_NE(icon(0), nullptr);
        EXPECT_STREQ(icon(0)->getSlotText(fbItemBitmapCtrl::BottomLeft), c.needs);
        click(0);
        for (std::size_t n = 0; n < c.rows.size(); ++n)
            EXPECT_EQ(row(std::int32_t(n)), c.rows[n]) << n;
        EXPECT_FALSE(buttonActive());
    }
}

TEST_F(RepairScreen, AShortFirstRowMarksEveryLaterRowAndBlocksTheRepair)
{
    // 8 lb times 0.5 is 4.0 lb, and a quarter of that is 1.0 lb for each of the four materials.
    pack().add(damaged(PatchedArmour, 1));
    pack().add(material(Leather, 5)); // 1.0 lb needed of each
    for (std::uint32_t id : {Cloth, Wood, Bone})
        pack().add(material(id, 30));
    CWindowManager::get()->RepairScreenRefreshItems();
    click(0);
    EXPECT_EQ(row(0), rowText(7, "1.0", "0.5"));
    // These rows have 3.0 lb for a need of 1.0 and still take colour 7, because a shortage in an
    // earlier row carries on to the rows after it. The colour alone does not tell which material
    // is short.
    for (std::int32_t n = 1; n < 4; ++n)
        EXPECT_EQ(row(n), rowText(7, "1.0", "3.0")) << n;
    EXPECT_FALSE(buttonActive());

    (void)Con::evaluateText("apmsRepairScreenDoRepair();");
    EXPECT_EQ(pack()[0].properties[CInvItem::PropDamageTaken], 1) << "nothing is mended while a material is short";
    // The count of 1 in the argument only completes the sample item that names the kind; the
    // result is the amount held, still 5 tenths.
    EXPECT_EQ(pack().getItemCount(material(Leather, 1)), 5);
    EXPECT_EQ(pack().getItemCount(material(Cloth, 1)), 30) << "and nothing is taken";
}

TEST_F(RepairScreen, MaterialsPastTheShownRowsStillCount)
{
    // Nine metals: nine rows, of which eight are shown; the ninth is short.
    for (std::int32_t metal = 0; metal < 9; ++metal)
    {
        // Each helmet needs 4 * 0.5 = 2.0 lb of its own metal, and a stack of 20 tenths covers
        // that exactly. Metal 8 gets no stack.
        pack().add(damaged(PlainHelmet, 1, metal));
        if (metal < 8)
            pack().add(material(Metal, 20, metal));
    }
    CWindowManager::get()->RepairScreenRefreshItems();
    for (std::int32_t n = 0; n < 9; ++n)
        click(n);
    for (std::int32_t n = 0; n < 8; ++n)
        EXPECT_EQ(row(n), rowText(1, "2.0", "2.0")) << n;
    // The eight visible rows are all covered, so only the ninth need, which has no row, can keep
    // the button off. The script call below has to refuse for the same reason.
    EXPECT_FALSE(buttonActive());
    (void)Con::evaluateText("apmsRepairScreenDoRepair();");
    EXPECT_EQ(pack().getItemCount(material(Metal, 1, 0)), 20) << "nothing is taken";
    EXPECT_EQ(pack()[0].properties[CInvItem::PropDamageTaken], 1);
}

TEST_F(RepairScreen, SelectingAndDeselectingRestoresTheRowsAndRepairTakesExactly)
{
    pack().add(damaged(IronArmour, 2));
    mSecond.getEquipment()[2] = damaged(PlainHelmet, 1);
    pack().add(material(Metal, 100, 1));
    CWindowManager::get()->RepairScreenRefreshItems();
    // The second icon goes first, so the row starts from the helmet's 4 * 0.5 = 2.0 lb. The armour
    // then adds 5.0 to make 7.0.
    click(1);
    const std::string helmetOnly = row(0);
    EXPECT_EQ(helmetOnly, rowText(1, "2.0", "10.0"));
    EXPECT_TRUE(icon(1)->mSelected);
    click(0);
    EXPECT_EQ(row(0), rowText(1, "7.0", "10.0"));
    // A second click on a chosen icon drops it, and its 5.0 lb has to leave the sum without
    // touching the helmet's share.
    click(0);
    EXPECT_FALSE(icon(0)->mSelected);
    EXPECT_EQ(row(0), helmetOnly);
    click(1);
    EXPECT_FALSE(rowShown(0));
    EXPECT_FALSE(buttonActive());

    click(1);
    click(0);
    EXPECT_EQ(row(0), rowText(1, "7.0", "10.0")) << "the order of choosing changes no total";
    ASSERT_TRUE(buttonActive());
    (void)Con::evaluateText("apmsRepairScreenDoRepair();");
    EXPECT_EQ(mSecond.getEquipment()[2].properties[CInvItem::PropDamageTaken], 0) << "the member's own helmet";
    // 100 tenths less the 70 that the two pieces needed.
    EXPECT_EQ(pack().getItemCount(material(Metal, 1, 1)), 30);
    EXPECT_EQ(icon(0), nullptr);
}

TEST_F(RepairScreen, TheChoiceStaysWithTheMemberItWasMadeFor)
{
    // The controlled character leads a party of its own; the player
    // character, first of the other party, wears a piece in the same slot.
    const std::int32_t own = CPartySystem::get()->addParty("RepairOwnParty", 0);
    CPartySystem::get()->addMemberToParty(mSecond.getID(), own, 0);
    mSecond.setPartyID(own);
    CGC::get()->mControlledCharId = mSecond.getID();
    // Both characters now wear a damaged piece in slot 2. A choice that kept only the slot could
    // mend the wrong character's piece, and the needs tell them apart: 2.0 for the helmet, 5.0 for
    // the armour.
    mSecond.getEquipment()[2] = damaged(PlainHelmet, 1);
    mPc.getEquipment()[2] = damaged(IronArmour, 3);
    pack().add(material(Metal, 100, 1));
    CWindowManager::get()->RepairScreenRefreshItems();
    ASSERT_NE(icon(0), nullptr);
    EXPECT_EQ(icon(1), nullptr) << "only the controlled character's party is listed";
    click(0);
    // The 10.0 lb in hand lies in mPc's pack, although mSecond is the one controlled.
    EXPECT_EQ(row(0), rowText(1, "2.0", "10.0")) << "the helmet's need, not the armour's";
    (void)Con::evaluateText("apmsRepairScreenDoRepair();");
    EXPECT_EQ(mSecond.getEquipment()[2].properties[CInvItem::PropDamageTaken], 0);
    EXPECT_EQ(mPc.getEquipment()[2].properties[CInvItem::PropDamageTaken], 3);
}

TEST_F(RepairScreen, NothingDamagedOffersToClose)
{
    pack().add(damaged(IronArmour, 0));
    CWindowManager::get()->RepairScreenOpen();
    EXPECT_TRUE(CWindowManager::get()->getWindowState(WindowTable::RepairDlg));
    // The message contains quotes, which have to reach the box intact along with the command that
    // closes the screen.
    EXPECT_EQ(eval("$repBox"), "Nothing \"needs\" mending|apmsRepairScreenClose();");
    // The fixture creates this panel hidden, so opening the screen is what shows it, even with
    // nothing to mend.
    EXPECT_EQ(eval("RD_repair_mat.isVisible()"), "1");
    (void)Con::evaluateText("apmsRepairScreenClose();");
    EXPECT_FALSE(CWindowManager::get()->getWindowState(WindowTable::RepairDlg));
}

TEST_F(RepairScreen, BadArgumentsChooseNothing)
{
    pack().add(damaged(IronArmour, 2));
    CWindowManager::get()->RepairScreenRefreshItems();
    // The first argument is out of range on either side, and both calls have to leave the
    // selection empty.
    for (const char* call : {"apmsRepairSelectItem(-1, \"RD_item_0\", 0);", "apmsRepairSelectItem(99, \"x\", 0);"})
        (void)Con::evaluateText(call);
    EXPECT_TRUE(CWindowManager::get()->mRepairSelection.empty());
    (void)Con::evaluateText("apmsRepairSelectItem(0, \"RD_item_0\", 42); apmsRepairScreenDoRepair();");
    // Item 42 lies past the single piece in the pack. Choosing it gets as far as the hints, so the
    // hints and the repair each check the item for themselves, log it and leave the damage at 2.
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::RepairScreenRefreshHints - invalid item."));
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::RepairScreenDoRepair - incorrect item."));
    EXPECT_EQ(pack()[0].properties[CInvItem::PropDamageTaken], 2);
}
} // namespace repair_screen_test
