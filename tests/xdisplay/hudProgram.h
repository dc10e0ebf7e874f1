// The HUD's program tests run the game program on a level of one floor with
// characters from databases the test writes, a canvas showing the test's
// play screen, and a server that ghosts the characters' bodies to its own
// client over a local connection: the shared start of their folders and
// scripts. A test that plays a level as a player does runs the game's own
// start-up in a copy of the built game folder given a level of its own.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qv/character/character.h"
#include "support/builtGame.h"
#include "support/characterDatabaseFile.h"
#include "support/gridFile.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"

namespace test
{
/// The body shape, the shader library the bodies' shaders include, and the
/// item and character databases in the folder; false when the shape or a
/// character record cannot be written.
inline bool writeHudProgramFolder(const std::filesystem::path& folder, const std::string& itemsBytes,
                                  const std::vector<std::pair<std::int32_t, const CCharacter*>>& characters)
{
    namespace fs = std::filesystem;
    if (!writeSampleShapeFile((folder / "art/body.dts").string()))
        return false;
    fs::create_directories(folder / "shaders");
    fs::copy(fs::path(dataFolder()) / "shadergen" / "shaders", folder / "shaders", fs::copy_options::recursive);
    writeFile(folder / "items.dat", itemsBytes);
    const std::string database = characterDatabaseBytes(characters);
    writeFile(folder / "chars.dat", database);
    return !database.empty();
}

/// The script's start: the databases, the bodies' data blocks HudUnitData
/// and HudMarkerData, the level, the profiles (PlayProfile fills the play
/// view with 0 90 0, SlotProfile has a font) and the canvas; shot() takes
/// the screenshot "hud", prints "shot hud" once it is written and quits
/// (screenShotScript).
inline std::string hudProgramScriptStart()
{
    return screenShotScript() + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
addItemsDbPath("items.dat");
addCharactersDbPath("chars.dat");
addCreatureType(0, "Human", "HudUnitData");
datablock RTSUnitData(HudUnitData) { shapeFile = "./art/body.dts"; };
datablock CharMarkerData(HudMarkerData) { category = "Markers"; };
new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };
new GameWorld(TheWorld) { new Location(Here) { districts[0] = "x.mis"; }; };
new SimGroup(MissionCleanup);

new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(PlayProfile) { modal = true; opaque = true; fillColor = "0 90 0 255"; border = 0; };
new GuiControlProfile(SlotProfile) { modal = true; border = 0; fontSize = 14; };
new GuiCanvas(Canvas);
function shot()
{
   takeShot("hud", "");
}
)";
}

/// The numbers after the words of the program's first output line that
/// starts with them; none when no line does.
inline std::vector<int> numbersAfter(const std::string& output, const std::string& start)
{
    std::vector<int> numbers;
    // An index into output, where the line's words begin.
    const std::size_t at = ("\n" + output).find("\n" + start);
    if (at == std::string::npos)
        return numbers;
    std::istringstream line(output.substr(at + start.size(), output.find('\n', at) - at - start.size()));
    int number = 0;
    while (line >> number)
        numbers.push_back(number);
    return numbers;
}

/// A copy of the built game folder with the level "levels/NAME.mis", its
/// set-up script "levels/NAME/NAME.cs" (run before the level file, once the
/// canvas is open; a screen it or the play script declares replaces the
/// game's of that name, and it paces the frames as a monitor would, see
/// onVirtualDisplay) and a grid of one flat floor of the size, where
/// "main.cs -level NAME -play SCRIPT" starts the game on that level as the
/// game's scripts start it; empty when the copy has no game scripts.
inline std::filesystem::path writePlayLevelFolder(const std::string& tag, const std::string& name,
                                                  std::int32_t width, std::int32_t height,
                                                  const std::string& level, const std::string& setUp)
{
    const std::filesystem::path folder = builtGameCopy(tag);
    if (!std::filesystem::exists(folder / "main.cs"))
        return std::filesystem::path();
    writeFile(folder / "levels" / (name + ".grid"), flatGridBytes(width, height));
    writeFile(folder / "levels" / (name + ".mis"), level);
    // The test's own screens take the place of the game's of the same name.
    writeFile(folder / "levels" / name / (name + ".cs"), "$Con::redefineBehavior = \"replaceExisting\";\n"
                                                         "$platform::timeManagerProcessInterval = 16;\n" +
                                                             setUp);
    return folder;
}

/// After the play screen: the local connection, whose server ghosts to its
/// client; then the script's own setUp() runs.
inline std::string hudProgramConnect()
{
    return R"(
connectQelGame();
function GameConnection::onDataBlocksDone(%this, %sequence)
{ if (%this != ServerConnection.getId()) %this.activateGhosting(); }
%client = new GameConnection(ServerConnection);
echo("connect '" @ %client.connectLocal() @ "'");
ClientGroup.getObject(0).transmitDataBlocks(1);
schedule(50, 0, setUp);
)";
}
/// setUp() after the connection: spawns the character of database record 1
/// at the marker HudHeroMarker (and runs the extra spawning statements),
/// makes it the player character and starts play without autosaves; once its
/// body (sc1) has reached the client, within 20 seconds, the play screen
/// "PlayGui" is shown, "level up" is echoed and the script's own bodyShown()
/// runs.
inline std::string hudProgramStartHero(const std::string& moreSpawns = std::string())
{
    return R"(
function setUp()
{
   new CharMarker(HudHeroMarker) { dataBlock = HudMarkerData; position = "-4.5 -4.5 0"; dbID = 1; gameID = 1; };
   echo("spawned " @ createByCharMarker("HudHeroMarker"));
)" + moreSpawns +
           R"(
   apmsSetPC(1);
   $Qel::NoAutoSave = 1;
   startQelGameplay();
   schedule(100, 0, waitForBody, 0);
}
function waitForBody(%tries)
{
   if (ClientGroup.getObject(0).getGhostID(sc1.getId()) == -1 && %tries < 200)
      return schedule(100, 0, waitForBody, %tries + 1);
   Canvas.setContent(PlayGui);
   echo("level up");
   bodyShown();
}
)";
}
} // namespace test
