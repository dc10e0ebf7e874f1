// Combat areas: reading the tile and tile-lock texts, the grid editor's
// tile edits, the box around the tiles, the overlay's alphas and drawing,
// and the texts and flag a client copy receives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "krn_common/mapObjectGame.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qv/combat/combatSettings.h"
#include "qv/gridEditor.h"
#include "support/logCapture.h"

namespace
{
// Fixture for tests that place combat areas on the small map of MapObjectGame and inspect them
// directly. The overlay preferences and the console variables behind them are global and outlive a
// fixture object, so they are reset both before and after each test; otherwise the overlay test
// would change what a later test draws.
class CombatSettingsGame : public test::MapObjectGame
{
protected:
    CombatSettingsGame() : MapObjectGame("combatsettingsgame")
    {
        mShaped = datablock<CombatSettingsData>("CombatSettingsShapedData");
        mPlain = datablock<CombatSettingsData>("CombatSettingsPlainData", false);
        CombatSettings::resetOverlayPreferences();
    }
    ~CombatSettingsGame() override
    {
        CombatSettings::resetOverlayPreferences();
        // The overlay test sets only some of these names and the other tests set none of them, so
        // the result of each removal is deliberately dropped.
        for (const char* name :
             {"$grid_drawFillCombatSettings", "$grid_fillClrCombatSettings", "$grid_fillOpacityMinCombatSettings",
              "$grid_fillOpacityMaxCombatSettings", "$grid_drawBorderCombatSettings",
              "$grid_borderClrCombatSettings", "$grid_borderOpacityMinCombatSettings",
              "$grid_borderOpacityMaxCombatSettings", "$grid_drawFadeCombatSettings",
              "$grid_fadeFreqCombatSettings"})
            (void)Con::removeVariable(name);
    }

    // Places an area at the origin with both texts given as fields, so the texts are already
    // parsed when the pointer comes back and tests can read getTiles() and getTileLocks() at once.
    // Without a name, the parser's warnings show <noname>.
    CombatSettings* area(const char* tiles, const char* locks = "", const char* name = nullptr)
    {
        return place<CombatSettings>(name, mPlain, Point3F(0.0f, 0.0f, 0.0f),
                                     {{"tiles", tiles}, {"tileLockedChars", locks}});
    }

    CombatSettingsData* mShaped = nullptr;
    CombatSettingsData* mPlain = nullptr;
};

// Keeps the lines that begin with "Warning: " and ends each with a newline, so a comparison with
// one expected string checks the number and order of the warnings as well as their wording.
// Calling rfind with position 0 makes it a plain prefix test.
std::string warningsOf(const test::LogCapture& log)
{
    std::string out;
    for (const auto& line : log.lines())
        if (line.text.rfind("Warning: ", 0) == 0)
            out += line.text + "\n";
    return out;
}
} // namespace

TEST_F(CombatSettingsGame, EachLevelOfTheShapeChainTellsTheDatablocksScript)
{
    // The script callback counts its own calls, starting from an explicit 0, so placing a single
    // area must bring the counter to exactly 2.
    Con::evaluateText("$csNewData = 0;"
                      "function CombatSettingsData::onNewDataBlock(%data, %object) { $csNewData++; }");
    CombatSettings* made = area("1,2,0;");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Con::getVariableInt("$csNewData", 0), 2) << "the static shape's level and the area's own";
    Con::evaluateText("deleteVariables(\"$csNewData\");");
}

TEST_F(CombatSettingsGame, TileTextsGiveTheirTilesAndWarnings)
{
    // Empty pieces between semicolons are skipped without a warning, and a tile with too few
    // coordinates is dropped while its neighbours survive. In ",1,2" the empty first coordinate
    // reads as 0 and still counts, giving (0, 1, 2), whereas the trailing comma of "1,2,3," adds
    // no fourth one. Letters read as 0, 99999999999 is clamped to 2147483647, and repeated tiles
    // are kept.
    const struct
    {
        const char* text;
        std::vector<Point3I> tiles;
        bool warns;
    } cases[] = {
        {"1,2,3;4,5,6", {{1, 2, 3}, {4, 5, 6}}, false},
        {";;1,2,3;;", {{1, 2, 3}}, false},
        {"1,2", {}, true},
        {"1,2,3,", {{1, 2, 3}}, false},
        {",1,2", {{0, 1, 2}}, false},
        {" 7, 8, 0", {{7, 8, 0}}, false},
        {"a,b,c", {{0, 0, 0}}, false},
        {"1,2,3;1,2,3;-4,99999999999,2", {{1, 2, 3}, {1, 2, 3}, {-4, 2147483647, 2}}, false},
        {"1,2;4,5,6", {{4, 5, 6}}, true},
    };
    for (const auto& c : cases)
    {
        // A new capture for each row keeps the warnings of earlier rows out of this row's
        // comparison.
        test::LogCapture log;
        CombatSettings* settings = area(c.text);
        EXPECT_EQ(settings->getTiles(), c.tiles) << c.text;
        EXPECT_EQ(warningsOf(log), c.warns ? "Warning: CombatSettings::parseTiles - name = <noname>, wrong "
                                             "number of coords per tile!\n"
                                           : "")
            << c.text;
    }
}

TEST_F(CombatSettingsGame, TileLockTextsGiveTheirLocksAndWarnings)
{
    const std::string prefix = "Warning: CombatSettings::parseTileLocks - name = LockZoneQ7, ";
    // Parentheses around the tile are optional, and one character may hold several locks, kept in
    // text order. A pair is refused when its id is 0, when nothing follows the equals sign, when a
    // second equals sign appears, or when the tile lacks a coordinate; each refusal gives one
    // warning.
    const struct
    {
        const char* text;
        std::vector<std::pair<std::int32_t, Point3I>> locks;
        std::string warning;
    } cases[] = {
        {"5=10,12,0;7=(3,4,1)", {{5, {10, 12, 0}}, {7, {3, 4, 1}}}, ""},
        {"0=1,2,3", {}, "wrong charID!"},
        {"5=", {}, "wrong char tile lock pair! Should be charID=(x,y,z)"},
        {"5=1,2,3=4", {}, "wrong char tile lock pair! Should be charID=(x,y,z)"},
        {"5=1,2", {}, "wrong number of coords per tile!"},
        {"5=1,2,3;5=4,5,6;;", {{5, {1, 2, 3}}, {5, {4, 5, 6}}}, ""},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        CombatSettings* settings = area("", c.text, "LockZoneQ7");
        std::vector<std::pair<std::int32_t, Point3I>> locks;
        for (const CombatTileLock& lock : settings->getTileLocks())
            locks.emplace_back(lock.charId, lock.tile);
        EXPECT_EQ(locks, c.locks) << c.text;
        EXPECT_EQ(warningsOf(log), c.warning.empty() ? "" : prefix + c.warning + "\n") << c.text;
        // Comparing with the emptiness of the whole list works only because each row that yields
        // locks has one for character 5. A new row that locks other characters alone would need
        // its own expectation.
        EXPECT_EQ(settings->hasTileLock(5), !c.locks.empty()) << c.text;
        // Each row reuses the name LockZoneQ7, so the area is deleted before the next one is
        // placed. Its entry, the last one in mMade, goes with it, so the list keeps none for an
        // object that is gone.
        settings->deleteObject();
        mMade.pop_back();
    }
}

TEST_F(CombatSettingsGame, AddingAndRemovingTilesKeepsTheTextCanonical)
{
    CombatSettings* settings = area("");
    // Flushing clears the bits left by placing the area, so the mask read afterwards shows only
    // what the next edit marked. The same flush comes before each later mask check for that
    // reason.
    NetObject::flushDirtyList();
    EXPECT_TRUE(settings->addTiles({{1, 2, 3}}));
    // Adding to an empty text leaves a leading semicolon. It is harmless, since the parser skips
    // the empty piece before it.
    EXPECT_STREQ(settings->getTilesText().c_str(), ";1,2,3;");
    EXPECT_NE(settings->getDirtyMask() & CombatSettings::TilesMask, 0u);
    EXPECT_TRUE(settings->hasTile({1, 2, 3}));
    EXPECT_FALSE(settings->hasTile({1, 2, 4}));

    NetObject::flushDirtyList();
    // Adding only tiles that are already present returns false and must leave both the text and
    // the dirty mask alone, so no needless update goes to clients.
    EXPECT_FALSE(settings->addTiles({{1, 2, 3}}));
    EXPECT_EQ(settings->getDirtyMask() & CombatSettings::TilesMask, 0u);
    EXPECT_STREQ(settings->getTilesText().c_str(), ";1,2,3;");

    // When only some of the tiles are new, the call returns true and just the new ones are
    // appended; (1, 2, 3) is not written twice.
    EXPECT_TRUE(settings->addTiles({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_STREQ(settings->getTilesText().c_str(), ";1,2,3;4,5,6;");

    CombatSettings* spaced = area(" 1, 2, 3");
    NetObject::flushDirtyList();
    // Removal rewrites the text from the parsed tiles even when nothing matches. Here " 1, 2, 3"
    // becomes "1,2,3;", so the call returns false because no tile went, yet TilesMask is set
    // because the text changed.
    EXPECT_FALSE(spaced->removeTiles({{9, 9, 9}}));
    EXPECT_STREQ(spaced->getTilesText().c_str(), "1,2,3;");
    EXPECT_NE(spaced->getDirtyMask() & CombatSettings::TilesMask, 0u);

    CombatSettings* doubled = area("1,2,3;4,5,6;1,2,3");
    // Removal takes out each copy of a tile, not just the first: both (1, 2, 3) entries go and
    // only (4, 5, 6) is left.
    EXPECT_TRUE(doubled->removeTiles({{1, 2, 3}}));
    EXPECT_EQ(doubled->getTiles(), std::vector<Point3I>({{4, 5, 6}}));
    EXPECT_STREQ(doubled->getTilesText().c_str(), "4,5,6;");
}

TEST_F(CombatSettingsGame, OverlongTextsAreRefusedWhereSet)
{
    CombatSettings* settings = area("1,2,3");
    test::LogCapture log;
    // 70000 characters exceed the 65535 that a text may hold. The old text must stay whole, with a
    // warning, rather than be replaced by a shortened one.
    const std::string huge(70000, ';');
    settings->setDataField(StringTable::get().insert("tiles"), nullptr, huge.c_str());
    EXPECT_STREQ(settings->getTilesText().c_str(), "1,2,3");
    EXPECT_FALSE(warningsOf(log).empty());

    // The 7000 tiles would need about 100000 characters, as each of the 6000 tiles with four-digit
    // coordinates takes 15. The batch is refused as a whole: none of its tiles is added, not even
    // those that would have fitted.
    std::vector<Point3I> many;
    for (std::int32_t i = 0; i < 7000; ++i)
        many.push_back({i, i, i});
    EXPECT_FALSE(settings->addTiles(many));
    EXPECT_EQ(settings->getTiles().size(), 1u);
}

TEST_F(CombatSettingsGame, AnInspectorEditOfATextMarksTheGridEditorModified)
{
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    // Script created the profiles, so they have to be looked up by name before they can join the
    // other objects in mMade.
    for (const char* profile : {"GuiDefaultProfile", "GuiTooltipProfile"})
        mMade.emplace_back(Sim::lookupObject(profile));
    auto* editor = new GridEditor;
    // The area is never handed a pointer to the editor; the editor is registered under ControlName
    // before any edit is applied.
    ASSERT_TRUE(editor->addToSim(GridEditor::ControlName));
    mMade.emplace_back(editor);
    CombatSettings* edited = area("1,2,3");
    // The rows share one area, so each edit starts from the text the previous row left. Setting
    // "1,2,3" again changes nothing and must not mark the editor; the other two rows change a text
    // and must.
    const struct
    {
        const char* field;
        const char* value;
        bool modified;
    } cases[] = {{"tiles", "1,2,3", false}, {"tiles", "4,5,6", true}, {"tileLockedChars", "5=1,2,3", true}};
    for (const auto& c : cases)
    {
        editor->setModified(false);
        // The field has to be set between inspectPreApply and inspectPostApply, because the
        // outcome depends on whether the text differs from the one before the edit, not on whether
        // a field was written.
        edited->inspectPreApply();
        edited->setDataField(StringTable::get().insert(c.field), nullptr, c.value);
        edited->inspectPostApply();
        EXPECT_EQ(editor->isModified(), c.modified) << c.field << " " << c.value;
    }
}

TEST_F(CombatSettingsGame, TheBoxEnclosesTheTilesOnTheMap)
{
    // The 10 x 10 map of one floor: tile (x, y) is centred on (x - 4.5, y - 4.5).
    gGameMap->setFloorHeight(3, 4, 0, 2.0f);
    // Tile (2, 3) covers x -3 to -2 and y -2 to -1 at height 0; tile (3, 4) covers x -2 to -1 and
    // y -1 to 0 at height 2. The box reaches half a unit below the lowest and above the highest,
    // so z runs from -0.5 to 2.5. The last two tiles lie off the map and must not stretch it.
    CombatSettings* settings = area("2,3,0;3,4,0;9,9,1;10,0,0");
    const Box3F box = settings->getObjBox();
    EXPECT_EQ(box.minExtents, Point3F(-3.0f, -2.0f, -0.5f));
    EXPECT_EQ(box.maxExtents, Point3F(-1.0f, 0.0f, 2.5f));

    // With no tile on the map there is nothing to enclose, so the box falls back to a unit cube
    // around the area's position, here the origin.
    CombatSettings* offMap = area("0,0,1");
    EXPECT_EQ(offMap->getObjBox().minExtents, Point3F(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(offMap->getObjBox().maxExtents, Point3F(0.5f, 0.5f, 0.5f));
}

TEST_F(CombatSettingsGame, PulsingAlphasRiseAndFallOncePerPulse)
{
    // The first two arguments are the lowest alpha and the range added at the peak: 50 at time 0,
    // 50 + 100 = 150 at 1000, and 50 again at 2000. With pulsing off, or a pulse length of 0 or
    // below, the alpha stays at the minimum.
    EXPECT_EQ(CombatSettings::pulseAlpha(50, 100, true, 2, 0), 50);
    EXPECT_EQ(CombatSettings::pulseAlpha(50, 100, true, 2, 1000), 150);
    EXPECT_EQ(CombatSettings::pulseAlpha(50, 100, true, 2, 2000), 50);
    EXPECT_EQ(CombatSettings::pulseAlpha(50, 100, false, 2, 1000), 50);
    EXPECT_EQ(CombatSettings::pulseAlpha(50, 100, true, 0, 1000), 50);
    EXPECT_EQ(CombatSettings::pulseAlpha(50, 100, true, -3, 1000), 50);
}

TEST_F(CombatSettingsGame, TheOverlayDrawsTheActiveAreaItsTilesOnTheMap)
{
    Con::setVariable("$grid_drawFillCombatSettings", "true");
    Con::setVariable("$grid_fillClrCombatSettings", "10 20 30");
    Con::setVariable("$grid_fillOpacityMinCombatSettings", "100");
    Con::setVariable("$grid_fillOpacityMaxCombatSettings", "50");
    Con::setVariable("$grid_drawBorderCombatSettings", "1");
    Con::setVariable("$grid_borderClrCombatSettings", "200 0 0");
    Con::setVariable("$grid_borderOpacityMinCombatSettings", "70");
    CombatSettings* settings = area("1,1,0;2,2,1");

    // An area that is not in combat draws nothing when the second argument is false. Setting the
    // combat flag is enough to make it appear.
    EXPECT_TRUE(test::editorDrawing(*settings, false).empty());
    settings->setCombatActive(true);
    const auto drawn = test::editorDrawing(*settings, false);
    ASSERT_EQ(drawn.size(), 1u);
    // One tile on the map (floor 1 does not exist): its fill, then its outline.
    ASSERT_EQ(drawn[0].size(), 2u);
    const auto fill = test::drawnVertices(drawn[0][0]);
    const auto outline = test::drawnVertices(drawn[0][1]);
    // One square tile is filled with two triangles of three vertices each. A second filled tile
    // would double the count, so this also shows that the tile on floor 1 was left out.
    ASSERT_EQ(fill.size(), 6u);
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(drawn[0][0].type, GFXTriangleList);
    EXPECT_EQ(fill[0].color[3], 100); // a maximum below the minimum leaves no range
    EXPECT_EQ(outline[0].color[3], 70);
    for (const auto& vertex : fill)
    {
        // The fill floats 0.05 above the tile's height of 0. Tile (1, 1) is centred on x = 1 - 4.5
        // = -3.5, so its vertices lie between -4 and -3.
        EXPECT_FLOAT_EQ(vertex.position.z, 0.05f);
        EXPECT_GE(vertex.position.x, -4.0f);
        EXPECT_LE(vertex.position.x, -3.0f);
    }
    settings->setCombatActive(false);
    // With the second argument true the area is drawn even though its combat flag has just been
    // cleared.
    EXPECT_EQ(test::editorDrawing(*settings, true).size(), 1u);
}

TEST_F(CombatSettingsGame, ClientCopiesReceiveTheTextsAndTheFlag)
{
    // The area exists before the client connects, so its ghost starts out with both texts. The
    // edits further down then test an update to a ghost that already exists.
    CombatSettings* settings = area("1,1,0", "5=2,2,0");
    connect();
    CombatSettings* ghost = ghostOf(settings);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getTiles(), std::vector<Point3I>({{1, 1, 0}}));
    ASSERT_EQ(ghost->getTileLocks().size(), 1u);
    EXPECT_EQ(ghost->getTileLocks()[0].charId, 5);
    EXPECT_FALSE(ghost->isCombatActive());

    EXPECT_TRUE(settings->addTiles({{3, 3, 0}}));
    settings->setCombatActive(true);
    // The edits reach the ghost only while the connection is pumped. The ghost's tile list must
    // follow the new text, which is why hasTile is checked as well as the text.
    pump(8);
    EXPECT_STREQ(ghost->getTilesText().c_str(), "1,1,0;3,3,0;");
    EXPECT_TRUE(ghost->hasTile({3, 3, 0}));
    EXPECT_TRUE(ghost->isCombatActive());
}

TEST_F(CombatSettingsGame, TheLongestTextsAndCutUpdatesReachAClientCopySafely)
{
    // This short area supplies a genuine ghost to unpack into. Its tile (2, 2, 0) differs from the
    // long text's (1, 1, 0), so any part of a cut update that got applied would show.
    CombatSettings* shown = area("2,2,0");
    connect();
    CombatSettings* ghost = ghostOf(shown);
    ASSERT_NE(ghost, nullptr);
    // Five characters of tile plus 65530 semicolons make 65535, the largest value 16 bits can
    // hold. The semicolons are empty pieces, so the text still gives a single tile.
    const std::string longest = "1,1,0" + std::string(65535 - 5, ';');
    CombatSettings* settings = area(longest.c_str(), longest.c_str());
    ASSERT_EQ(settings->getTilesText().length(), 65535u) << "the longest text is taken";

    // Two texts of 65535 characters come to 131070 bytes, so 140000 leaves room for both and for
    // the rest of the update.
    std::vector<std::uint8_t> bytes(140000, 0);
    BitStream whole(bytes.data(), std::int32_t(bytes.size()));
    (void)settings->packUpdate(mPair.server, CombatSettings::TilesMask, &whole);
    ASSERT_FALSE(whole.hasError());
    const std::int32_t written = whole.getPosition();
    // Cut updates change nothing and are reported.
    for (std::int32_t cut : {1, 8, 40, written / 2, written - 1})
    {
        NetConnection::setLastErrorText("%s", "");
        // The stream covers only the first cut bytes of the packed update, so reading runs out at
        // a different place each time, from the very start to one byte before the end.
        BitStream part(bytes.data(), cut);
        ghost->unpackUpdate(mPair.client, &part);
        // Even a cut one byte short must leave the old tile in place, so nothing may be applied
        // until the whole update has been read.
        EXPECT_EQ(ghost->getTiles(), std::vector<Point3I>({{2, 2, 0}})) << cut;
    }
    NetConnection::setLastErrorText("%s", "");
    // The same ghost now takes the uncut update, which also shows that the failed attempts left it
    // able to accept a good one.
    BitStream full(bytes.data(), written);
    ghost->unpackUpdate(mPair.client, &full);
    EXPECT_EQ(ghost->getTilesText().length(), 65535u);
    EXPECT_EQ(ghost->getTiles(), std::vector<Point3I>({{1, 1, 0}}));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

namespace
{
/// A combat area's server copy and its ghost over the game connection on
/// 127.0.0.1.
class CombatSettingsLoopback : public test::MapObjectGame
{
protected:
    CombatSettingsLoopback() : MapObjectGame("combatsettingsloopback")
    {
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }");
        mData = datablock<CombatSettingsData>("CombatSettingsLoopbackData", false);
    }
    ~CombatSettingsLoopback() override
    {
        // The client may already be gone, which the weak reference reports as null. This body runs
        // before the members are destroyed, so the client is deleted while mLoop still exists.
        if (SimObject* client = mClient.getPointer())
            client->deleteObject();
    }

    test::LoopbackGame mLoop;
    WeakRefPtr<GameConnection> mClient;
    CombatSettingsData* mData = nullptr;
};
} // namespace

TEST_F(CombatSettingsLoopback, AnUpdateCarriesBothTextsAndTheFlag)
{
    ASSERT_TRUE(mLoop.opened());
    CombatSettings* server = place<CombatSettings>("LoopArea", mData, Point3F(0.0f, 0.0f, 0.0f),
                                                   {{"tiles", "1,1,0;2,2,0;"}, {"tileLockedChars", "4=(2,2,0)"}});
    GameConnection* toClient = mLoop.startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    // The ghost is looked up afresh on each call because it does not exist until enough packets
    // have been pumped.
    const auto ghost = [&] { return test::LoopbackGame::ghostOf<CombatSettings>(toClient, mClient.getPointer(), server); };
    ASSERT_TRUE(mLoop.pumpUntil([&] { return ghost() != nullptr && ghost()->getTiles().size() == 2; }));
    CombatSettings* remote = ghost();
    EXPECT_STREQ(remote->getTileLocksText().c_str(), "4=(2,2,0)");
    EXPECT_TRUE(remote->hasTileLock(4));
    EXPECT_FALSE(remote->isCombatActive());

    server->setCombatActive(true);
    EXPECT_TRUE(server->removeTiles({{1, 1, 0}}));
    // The wait asks for both changes, so the checks below do not depend on whether the flag and
    // the text arrive together.
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote->isCombatActive() && remote->getTiles().size() == 1; }));
    EXPECT_STREQ(remote->getTilesText().c_str(), "2,2,0;");
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

namespace
{
/// count tiles of two-digit coordinates: eight characters each in the text.
std::vector<Point3I> twoDigitTiles(std::int32_t first, std::int32_t count)
{
    std::vector<Point3I> tiles;
    // The x part runs from 10 to 99 and y goes up by one after each 90 tiles, so different n give
    // different tiles and adjoining ranges never overlap. For n = 350, x is 10 + 80 = 90 and y is
    // 10 + 3 = 13, written as "90,13,0;".
    for (std::int32_t n = first; n < first + count; ++n)
        tiles.push_back({10 + n % 90, 10 + n / 90, 0});
    return tiles;
}
} // namespace

// A tile text of a few kilobytes travels in one packet; one longer than any
// packet is held back with one error line, the connection stays up, and the
// area's next update that fits goes out.
TEST_F(CombatSettingsLoopback, ATileTextLongerThanAPacketIsHeldBackAndReportedOnce)
{
    ASSERT_TRUE(mLoop.opened());
    CombatSettings* server =
        place<CombatSettings>("LoopBigArea", mData, Point3F(0.0f, 0.0f, 0.0f), {{"tiles", "1,1,0;"}});
    GameConnection* toClient = mLoop.startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    const auto ghost = [&]
    { return test::LoopbackGame::ghostOf<CombatSettings>(toClient, mClient.getPointer(), server); };
    ASSERT_TRUE(mLoop.pumpUntil([&] { return ghost() != nullptr; }));
    CombatSettings* remote = ghost();

    // The first tile's 6 characters and 350 times 8 make 2806, well within one packet. This update
    // has to arrive first, as it is the state the client must still hold later.
    ASSERT_TRUE(server->addTiles(twoDigitTiles(0, 350)));
    ASSERT_GT(server->getTilesText().length(), 2800u);
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote->getTiles().size() == 351; }));
    EXPECT_STREQ(remote->getTilesText().c_str(), server->getTilesText().c_str());

    test::LogCapture log;
    // Another 1150 tiles bring the text to 2806 + 9200 = 12006 characters, beyond the 10000 bytes
    // of a packet.
    ASSERT_TRUE(server->addTiles(twoDigitTiles(350, 1150)));
    ASSERT_GT(server->getTilesText().length(), 11000u);
    server->setCombatActive(true);
    // The condition is never true, so this pumps for the full 400 milliseconds. That gives the
    // server time for repeated attempts, and the single expected report shows that they are not
    // logged again.
    mLoop.pumpUntil([] { return false; }, std::chrono::milliseconds(400));
    std::vector<std::string> reports;
    for (const auto& line : log.lines())
        if (line.text.find("does not fit in a packet") != std::string::npos)
            reports.push_back(line.text);
    EXPECT_EQ(reports, std::vector<std::string>({"NetConnection::writeGhostStream - the update of object " +
                                                 std::to_string(server->getId()) +
                                                 " (LoopBigArea, class CombatSettings) does not fit in a "
                                                 "packet of 10000 bytes; it is held back"}));
    ASSERT_NE(mClient.getPointer(), nullptr);
    EXPECT_TRUE(mClient->isEstablished());
    // Getting the same pointer back shows that the ghost was kept, not dropped and created again.
    EXPECT_EQ(ghost(), remote);
    EXPECT_EQ(remote->getTiles().size(), 351u) << "the client keeps the last text that fitted";
    EXPECT_FALSE(remote->isCombatActive()) << "the held-back update carries the flag too";

    ASSERT_TRUE(server->removeTiles(twoDigitTiles(350, 1150)));
    // The wait is on the flag because the client already holds 351 tiles, so a wait on the tile
    // count would end at once. The flag was set while the update was held back and must arrive
    // without being set again.
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote->isCombatActive(); }));
    EXPECT_STREQ(remote->getTilesText().c_str(), server->getTilesText().c_str());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

// An area in scope everywhere whose tile text no packet holds, there when a
// client joins: its first state is held back with one error line, the
// connection stays up, a small area in scope everywhere arrives, and the big
// one follows as an ordinary ghost once it fits.
TEST_F(CombatSettingsLoopback, AnAreaInScopeEverywhereTooBigToJoinWithIsHeldBackAndReportedOnce)
{
    ASSERT_TRUE(mLoop.opened());
    CombatSettings* big = place<CombatSettings>("LoopJoinArea", mData, Point3F(0.0f, 0.0f, 0.0f), {});
    // 1500 tiles of 8 characters take 12000, more than the 10000 bytes of a packet.
    ASSERT_TRUE(big->addTiles(twoDigitTiles(0, 1500)));
    ASSERT_GT(big->getTilesText().length(), 11000u);
    // Both areas are put in scope everywhere before the client joins, so they travel as events of
    // the join. That is why the report expected below comes from writeEventStream and not from
    // writeGhostStream, as it does for a later update.
    big->setScopeAlways();
    CombatSettings* small =
        place<CombatSettings>("LoopJoinSmallArea", mData, Point3F(0.0f, 0.0f, 0.0f), {{"tiles", "3,3,0;"}});
    small->setScopeAlways();

    // The capture has to start before the client does, because the refusal is reported while the
    // client is joining.
    test::LogCapture log;
    GameConnection* toClient = mLoop.startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    const auto ghost = [&](CombatSettings* server)
    { return test::LoopbackGame::ghostOf<CombatSettings>(toClient, mClient.getPointer(), server); };
    ASSERT_TRUE(mLoop.pumpUntil([&] { return ghost(small) != nullptr; }));
    EXPECT_STREQ(ghost(small)->getTilesText().c_str(), "3,3,0;");
    // The ghost stream tries the big one in many more packets.
    mLoop.pumpUntil([] { return false; }, std::chrono::milliseconds(400));

    std::vector<std::string> reports;
    for (const auto& line : log.lines())
        if (line.text.find("does not fit in a packet") != std::string::npos)
            reports.push_back(line.text);
    EXPECT_EQ(reports,
              std::vector<std::string>({"NetConnection::writeEventStream - the GhostAlwaysObjectEvent "
                                        "of object " +
                                        std::to_string(big->getId()) +
                                        " (LoopJoinArea, class CombatSettings) does not fit in a "
                                        "packet of 10000 bytes; the object is held back"}));
    EXPECT_EQ(ghost(big), nullptr);
    ASSERT_NE(mClient.getPointer(), nullptr);
    EXPECT_TRUE(mClient->isEstablished());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // Only the first 100 tiles stay, about 800 characters. The client has had no ghost of this
    // area so far, so the wait is for the ghost to appear and not for a change in it.
    ASSERT_TRUE(big->removeTiles(twoDigitTiles(100, 1400)));
    ASSERT_TRUE(mLoop.pumpUntil([&] { return ghost(big) != nullptr; }));
    EXPECT_EQ(ghost(big)->getTiles().size(), 100u);
    EXPECT_STREQ(ghost(big)->getTilesText().c_str(), big->getTilesText().c_str());
    EXPECT_TRUE(mClient->isEstablished());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}
