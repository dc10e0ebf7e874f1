// The character placer over a test-written character database: the list in
// its three orders, markers placed from the selected row, and names that
// carry script characters staying data.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "krn_common/charMarker.h"
#include "krn_common/mapObjectGame.h"
#include "support/characterDatabaseFile.h"
#include "support/logCapture.h"

namespace character_placer_test
{
// Two script objects stand in for the list control and the creator window, so the placer's scripts
// run without a GUI. What they are told ends up in $cp globals, which the tests read back.
class CharacterPlacer : public test::MapObjectGame
{
protected:
    CharacterPlacer() : test::MapObjectGame("charplacer")
    {
        // Rows are shown in this order after startCharPlacer(), so place(2) then means Anne-Marie.
        // The last name closes a quoted string and a call: were it pasted into script unescaped,
        // $cpPwned would become 1.
        mFolder.write(
            "scripts/data/core/chars.dat",
            test::namedCharacterDatabaseBytes(
                {{100, "Zed"}, {20, "First Second"}, {7, "Anne-Marie"}, {5, "Evil\"); $cpPwned = 1; (\""}}));
        datablock<CharMarkerData>("MarkerChar", false);
        // The list probe numbers its rows from 0 as they are added, and getItemText answers from
        // the same numbering, so a selected row leads back to the text that was shown.
        Con::evaluateText(
            "new SimGroup(MissionGroup);"
            "new ScriptObject(CP_list) { class = CpListProbe; };"
            "new ScriptObject(EWCreatorWindow) { class = CpCreatorProbe; };"
            "function CpListProbe::clearItems(%this) { $cpItems = \"\"; $cpCount = 0; }"
            "function CpListProbe::addItem(%this, %text) { $cpItem[$cpCount] = %text; $cpCount++;"
            "  $cpItems = $cpItems @ %text @ \"|\"; }"
            "function CpListProbe::getSelectedItem(%this) { return $cpSelected; }"
            "function CpListProbe::getItemText(%this, %index) { return $cpItem[%index]; }"
            "function CpCreatorProbe::getCreateObjectPosition(%this) { return \"1.5 2.5 0.25\"; }");
        for (const char* name : {"MissionGroup", "CP_list", "EWCreatorWindow"})
            mMade.emplace_back(Sim::lookupObject(name));
    }
    ~CharacterPlacer() override
    {
        for (const char* name : {"$cpItems", "$cpCount", "$cpSelected", "$cpPwned"})
            (void)Con::removeVariable(name);
    }

    /// Places the row and answers the new marker, or null.
    static CharMarker* place(std::int32_t row)
    {
        Con::setVariable("$cpSelected", std::to_string(row).c_str());
        SimGroup* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
        // A marker is recognised by the group having grown. Without the count, a refused placement
        // would hand back the marker of an earlier one.
        const std::uint32_t before = group ? group->size() : 0;
        Con::evaluateText("CP_PlaceChar();");
        if (!group || group->size() == before)
            return nullptr;
        return dynamic_cast<CharMarker*>(group->last());
    }
};

TEST_F(CharacterPlacer, ListsTheDatabaseInEachMode)
{
    Con::evaluateText("startCharPlacer();");
    EXPECT_EQ(eval("$cpItems"),
              std::string("Zed - 100|First Second - 20|Anne-Marie - 7|Evil\"); $cpPwned = 1; (\" - 5|"));
    // 2222 puts the id first and sorts by number, so 20 comes before 100; 1111 below sorts by name
    // and keeps the id last.
    Con::evaluateText("CP_UpdateList(2222);");
    EXPECT_EQ(eval("$cpItems"),
              std::string("5 - Evil\"); $cpPwned = 1; (\"|7 - Anne-Marie|20 - First Second|100 - Zed|"));
    Con::evaluateText("CP_UpdateList(1111);");
    EXPECT_EQ(eval("$cpItems"),
              std::string("Anne-Marie - 7|Evil\"); $cpPwned = 1; (\" - 5|First Second - 20|Zed - 100|"));
    EXPECT_EQ(eval("$cpPwned"), "") << "a name is never run as script";
}

TEST_F(CharacterPlacer, PlacesAMarkerForTheSelectedRow)
{
    Con::evaluateText("startCharPlacer(); CP_UpdateList(2222);");
    // In id order the rows are 5, 7, 20 and 100, so row 2 is "20 - First Second". The space in the
    // name becomes an underscore in the marker's.
    CharMarker* marker = place(2);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(marker->getName()), "CM_First_Second_" + std::to_string(marker->getId()));
    EXPECT_EQ(marker->mDbId, 20);
    EXPECT_EQ(marker->getPosition(), Point3F(1.5f, 2.5f, 0.25f));
    mMade.emplace_back(marker);

    EXPECT_EQ(place(-1), nullptr) << "nothing selected";
}

TEST_F(CharacterPlacer, WithoutTheEditorTheMarkerStaysAtTheOriginAndNothingIsLogged)
{
    Sim::lookupObject("EWCreatorWindow")->deleteObject();
    Con::evaluateText("startCharPlacer();");
    // Capturing starts after the list is filled, so only messages from the placement itself count.
    test::LogCapture log;
    CharMarker* marker = place(0);
    ASSERT_NE(marker, nullptr);
    mMade.emplace_back(marker);
    EXPECT_EQ(marker->mDbId, 100);
    EXPECT_EQ(marker->getPosition(), Point3F(0.0f, 0.0f, 0.0f));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(CharacterPlacer, NamesKeepOnlyNameCharacters)
{
    Con::evaluateText("startCharPlacer();");
    // Cut at the name's own dash: the id is read from "Marie ".
    CharMarker* dashed = place(2);
    ASSERT_NE(dashed, nullptr);
    mMade.emplace_back(dashed);
    EXPECT_EQ(std::string(dashed->getName()), "CM_Anne_" + std::to_string(dashed->getId()));
    // "Marie " holds no digits, so the id comes out as 0 instead of 7.
    EXPECT_EQ(dashed->mDbId, 0);

    CharMarker* quoted = place(3);
    ASSERT_NE(quoted, nullptr);
    mMade.emplace_back(quoted);
    std::string expected = "CM_Evil\"); $cpPwned = 1; (\"_" + std::to_string(quoted->getId());
    // The same replacement is worked out here character by character; the appended id is all
    // digits and passes unchanged. The cast matters because isalnum is undefined for negative char
    // values.
    for (char& c : expected)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    EXPECT_EQ(std::string(quoted->getName()), expected);
    EXPECT_EQ(quoted->mDbId, 5);
    EXPECT_EQ(eval("$cpPwned"), "");
}
} // namespace character_placer_test
