// The HUD's program tests run the game program on a level of one floor with
// characters from databases the test writes, a canvas showing the test's
// play screen, and a server that ghosts the characters' bodies to its own
// client over a local connection: the shared start of their folders and
// scripts.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "qv/character/character.h"
#include "support/characterDatabaseFile.h"
#include "support/tempFolder.h"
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
/// the screenshot "hud", prints "shot hud" once it is written and quits. A
/// run that never gets there quits after 90 seconds.
inline std::string hudProgramScriptStart()
{
    return R"(
$pref::Video::displayDevice = "D3D9";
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
   screenShot("hud", "PNG");
   schedule(600, 0, finish);
}
function finish()
{
   echo("shot hud");
   quit();
}
schedule(90000, 0, quit);
)";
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
