// Vorlith: the main script the program runs at start-up.
//
// It opens the canvas on the game's title screen, or shows the level
// named (without a display and a play script, the showcase), lit by the
// light manager the preference names:
//
//    vorlith main.cs [-level NAME] [-lighting basic|advanced] [-frames N] [-shot NAME]
//    vorlith main.cs -contentcheck NAMESFILE
//    vorlith main.cs [-level NAME] -play SCRIPT [-seed N]
//    vorlith main.cs -editor [-level NAME]
//
// With -frames the program draws N frames of the level (by default the
// showcase) and quits, printing the frame rate; with -shot it first writes
// a screenshot NAME.png into the user data folder (for tests and for a bug
// report). Without a display it runs the same frames on the null device,
// which draws no picture: a shot asked for there fails the run. With a
// window, Escape or closing the window quits. With -contentcheck it runs
// the start-up scripts, lists every name of the names file they left
// undefined and quits, with status 1 when one is missing. With -play the
// script named (a path outside the game folder too) runs once the level is
// entered or the title screen shows, to drive a test through it; -seed N
// (0 to 999999) deals the game's dice from that seed, so that the same
// moves give the same rolls. With
// -editor the level (by default the showcase) opens in the level editor, as
// F11 opens it in play.

$Game::level = "";
$Game::frames = 0;
$Game::shot = "";
$Game::contentCheck = "";
$Game::play = "";
$Game::editor = false;
// Fonts made from the system's are kept beside the game for the next run.
$GUI::fontCacheDirectory = "core/fonts";

// Every value is checked: a wrong command line prints what it expects.
function parseArguments()
{
   // The main script itself may come first.
   %first = 1;
   if (fileExt($Game::argv[1]) $= ".cs")
      %first = 2;
   for (%i = %first; %i < $Game::argc; %i++)
   {
      %option = $Game::argv[%i];
      %value = $Game::argv[%i + 1];
      %hasValue = %i + 1 < $Game::argc;
      if (%option $= "-level" && %hasValue)
         $Game::level = %value;
      else if (%option $= "-lighting" && %value $= "basic")
         $pref::lightManager = "Basic Lighting";
      else if (%option $= "-lighting" && %value $= "advanced")
         $pref::lightManager = "Advanced Lighting";
      else if (%option $= "-frames" && %hasValue && %value $= mFloor(%value) && %value > 0)
         $Game::frames = %value;
      else if (%option $= "-shot" && %hasValue)
         $Game::shot = %value;
      else if (%option $= "-contentcheck" && %hasValue)
         $Game::contentCheck = %value;
      else if (%option $= "-play" && %hasValue)
         $Game::play = %value;
      else if (%option $= "-seed" && %hasValue && %value $= mFloor(%value) && %value >= 0 && %value <= 999999)
         setDiceSeed(%value);
      else if (%option $= "-editor")
      {
         $Game::editor = true;
         continue;
      }
      else
      {
         error("Vorlith - unknown argument '" @ %option @ "'; expected -level NAME, -lighting basic|advanced, "
               @ "-frames N, -shot NAME, -contentcheck NAMESFILE, -play SCRIPT, -seed N, -editor");
         return false;
      }
      %i++;
   }
   // A frame-rate run without a level measures the showcase, and the
   // editor opens on it.
   if ($Game::level $= "" && ($Game::frames > 0 || $Game::editor))
      $Game::level = "showcase";
   if (strchr($Game::level, "/") !$= "" || strchr($Game::level, "\\") !$= "" || strstr($Game::level, "..") >= 0)
   {
      error("Vorlith - the level name '" @ $Game::level @ "' is not a plain name");
      return false;
   }
   return true;
}

// The start-up scripts, in the order they depend on each other: the
// render pass is made before the light manager is chosen.
function loadCore()
{
   exec("core/scripts/samplers.cs");
   exec("core/scripts/materials.cs");
   exec("core/scripts/shaders.cs");
   exec("core/scripts/environment.cs");
   exec("core/scripts/postFx.cs");
   exec("core/scripts/lightingAdvanced.cs");
   exec("core/scripts/lightingBasic.cs");
   exec("core/scripts/renderManager.cs");
   exec("core/scripts/profiles.cs");
   exec("core/scripts/session.cs");
}

// The game's own scripts, after the engine's: preferences first, as
// everything after reads them, then the language and its texts.
function loadGame()
{
   exec("scripts/preferences.cs");
   exec("scripts/language.cs");
   // A switch runs the manifest and installs the fonts; a language already
   // current is set up here instead.
   if (!switchGameLanguage($localizationLanguages[0]))
   {
      execLocalizationManifest($localizationLanguages[0]);
      installFonts();
   }
   exec("scripts/cursors.cs");
   // The surfaces the shapes name, before any level's shapes load.
   exec("scripts/materials.cs");
   exec("scripts/trees.cs");
   exec("scripts/gameCallbacks.cs");
   exec("scripts/rules.cs");
   // Rule tables, attacks and the fighters' profile, and the sounds.
   exec("scripts/tables.cs");
   exec("scripts/combat.cs");
   exec("scripts/audio.cs");
   // Units' datablocks read their schemes when they load.
   exec("scripts/animations.cs");
   exec("scripts/world.cs");
   exec("scripts/characterScreens.cs");
   // The designers' character database editor: its list, the edit form of
   // one record and the property form of one item.
   exec("scripts/gui/chargenMain.gui");
   exec("scripts/gui/chargenCharEdit.gui");
   exec("scripts/gui/chargenItemProps.gui");
   // The game's screens, their look first.
   exec("gui/profiles.cs");
   exec("gui/messageBoxes.gui");
   exec("gui/mainMenu.gui");
   exec("gui/charCreation.gui");
   exec("gui/playGui.gui");
   exec("gui/inventory.gui");
   exec("gui/loot.gui");
   exec("gui/countPopup.gui");
   exec("gui/rightclickMenu.gui");
   exec("gui/saveLoad.gui");
   exec("gui/dialogue.gui");
   // The character sheet and the party replacement share their columns.
   exec("gui/characterColumns.cs");
   exec("gui/charScreen.gui");
   exec("gui/replaceParty.gui");
   exec("gui/healing.gui");
   exec("gui/decompose.gui");
   exec("gui/alchemy.gui");
   exec("gui/craft.gui");
   exec("gui/repair.gui");
   exec("gui/options.gui");
   exec("gui/itemListDesigner.gui");
   exec("gui/designerTools.gui");
   exec("gui/console.gui");
   exec("scripts/playScreens.cs");
   // The level editor's scripts; its screens are made when it opens.
   exec("tools/main.cs");
}

// The game's way into a level: the missions path, the level's base name
// and ".mis". Only a plain level name of the levels folder is taken.
function StartLevel(%missionFile)
{
   %name = fileBase(%missionFile);
   if (%missionFile !$= ("levels/" @ %name @ ".mis") || strchr(%name, "\\") !$= "" || strstr(%name, "..") >= 0)
   {
      error("StartLevel - refused the level file '" @ %missionFile @ "'");
      return false;
   }
   disconnect();
   if (!loadLevel(%name))
      return false;
   enterLocation();
   // A game loaded while playing stays on the play screen: the keys of play
   // stay on top, not the level's own, whose Escape quits.
   if (isObject(PlayGui) && Canvas.getContent() == PlayGui.getId() && isObject(VorlithKeys))
      VorlithKeys.pop();
   return true;
}

// Leaves the level entered, when there is one: the game's side first, as it
// still holds the level's units, then the connection and the level's
// objects, so that the next level starts from none of them.
function disconnect()
{
   if (!isObject(LocalClient))
      return;
   // Read before the game's side clears it: a party travelling on keeps its
   // messages, a game left or loaded starts its text box anew.
   %travelling = $Qel::MissionSwitch;
   if (isWorldDistrict(fileName($Server::MissionFile)))
      disconnectQelGame();
   LocalClient.delete();
   // The level's side of the local pair goes with it.
   if (isObject(LocalClientConnection))
      LocalClientConnection.delete();
   $instantGroup = "";
   if (isObject(MissionCleanup))
      MissionCleanup.delete();
   if (isObject(MissionGroup))
      MissionGroup.delete();
   // The marks the level's fights left (blood) belong to it, not to the
   // next level shown.
   decalManagerClear();
   if (!%travelling && isObject($activeTextBox))
      $activeTextBox.clearLines();
}

// Whether a level file (its name without folder) is one of the world's
// districts; other levels, as the showcase, are only shown.
function isWorldDistrict(%file)
{
   for (%i = 0; %i < TheWorld.getCount(); %i++)
   {
      %location = TheWorld.getObject(%i);
      for (%d = 0; %location.districts[%d] !$= ""; %d++)
         if (%location.districts[%d] $= %file)
            return true;
   }
   return false;
}

// A level that is a district of the world is entered as the game enters
// it: its characters made, the party placed, play started.
function enterLocation()
{
   if (!isWorldDistrict(fileName($Server::MissionFile)))
      return;
   connectQelGame();
   startQelGameplay();
}

// A run without a display draws on the null device: without an adapter of
// the Direct3D 9 device there is no window to draw into.
function hasDisplayAdapter()
{
   for (%i = 0; %i < GFXInit::getAdapterCount(); %i++)
      if (GFXInit::getAdapterType(%i) $= "D3D9")
         return true;
   return false;
}

function chooseDisplayDevice()
{
   $pref::Video::displayDevice = hasDisplayAdapter() ? "D3D9" : "NullDevice";
}

// The preferred light manager, else the other one, else none. The null
// device lights nothing by design: it draws unlit without a word.
function chooseLightManager(%name)
{
   if ($pref::Video::displayDevice $= "NullDevice")
      return;
   if (setLightManager(%name))
      return;
   %other = %name $= "Advanced Lighting" ? "Basic Lighting" : "Advanced Lighting";
   if (setLightManager(%other))
   {
      echo("Vorlith - no light manager '" @ %name @ "' on this device; the scene draws with '" @ %other @ "'");
      return;
   }
   error("Vorlith - no light manager '" @ %name @ "' or '" @ %other @ "'; the scene draws unlit");
}

// Runs the play script asked for, when there is one; false, ending the run
// failed, when it does not run.
function runPlayScript()
{
   if ($Game::play $= "" || exec(makeFullPath($Game::play)))
      return true;
   error("Vorlith - the play script '" @ $Game::play @ "' did not run");
   quitWithStatus(1);
   return false;
}

function onExit()
{
   // The files of the level editor's new terrains and forests that no saved
   // level names.
   if (isFunction("levelEditorForgetNewFiles"))
      levelEditorForgetNewFiles();
   echo("Vorlith - goodbye.");
}

// Every console line of the run also goes to the log in the user data
// folder ("console.log", written anew each run, the lines before this one
// copied in), for a player's bug report.
setLogMode(6);
// The settings the player chose in the options on an earlier run; the
// command line comes after them and wins.
if (isFile(makeFullPath(getUserPath() @ "prefs.cs")))
   loadClientPrefs();
if ($pref::lightManager $= "")
   $pref::lightManager = "Advanced Lighting";
if (!parseArguments())
{
   quitWithStatus(2);
   return;
}
// A run without a display only measures the frames: it prints the banner,
// the frame rate and goodbye, and whatever goes wrong on the way.
if (!hasDisplayAdapter() && $Game::contentCheck $= "" && $Game::play $= "")
   setStandardOutputQuiet(true);
loadCore();
loadGame();
if ($Game::contentCheck !$= "")
{
   exec("scripts/contentCheck.cs");
   // The render pass is a named object the scene draws through.
   initRenderManager();
   quitWithStatus(checkContentNames($Game::contentCheck) == 0 ? 0 : 1);
   return;
}
chooseDisplayDevice();
openCanvas();
initRenderManager();
chooseLightManager($pref::lightManager);
// Without a display nobody sees the title screen: a plain run measures the
// showcase's frames instead.
if ($Game::level $= "" && $Game::play $= "" && $pref::Video::displayDevice $= "NullDevice")
   $Game::level = "showcase";
if ($Game::level $= "")
{
   // A new player starts at the title screen, which Escape leaves as it
   // leaves a shown level; a run drives it by its script.
   Canvas.setContent(MainMenuGui);
   VorlithKeys.push();
   runPlayScript();
   return;
}
if (!loadLevel($Game::level))
{
   // Where a person looks at the window, the title screen says why the
   // level is not shown; a run that only counts frames ends failed.
   if ($pref::Video::displayDevice $= "NullDevice" || $Game::frames > 0)
   {
      quitWithStatus(1);
      return;
   }
   Canvas.setContent(MainMenuGui);
   VorlithKeys.push();
   MessageBoxOK("Level not loaded", "The level '" @ $Game::level @ "' could not be loaded: " @
                $Level::loadFailure @ ".");
   runPlayScript();
   return;
}
enterLocation();
// Without a display the editor opens on the null device, where nobody sees
// it, and a run that only counts frames ends after them: the designer is
// told, also in a quiet run.
if ($Game::editor && $pref::Video::displayDevice $= "NullDevice")
   warn("Level editor - there is no display: the editor opens where nothing shows it");
if ($Game::editor)
   openLevelEditorWhenShown();
if (!runPlayScript())
   return;
// Without a display nothing shows the level: the run draws its frames and
// reports how fast they came.
if ($Game::frames == 0 && $pref::Video::displayDevice $= "NullDevice")
   $Game::frames = 300;
startFrames($Game::frames, $Game::shot);
