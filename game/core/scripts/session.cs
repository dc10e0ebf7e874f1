// Showing a level: the canvas and its game view, the level loaded on the
// server side of a connection to this same process, the client's ghosts
// drawn through the view, and the frames a run was asked for.

function openCanvas()
{
   // Without a display the canvas draws on the null device, made first.
   if ($pref::Video::displayDevice $= "NullDevice")
      GFXInit::createNullDevice();
   new GuiCanvas(Canvas);
   Canvas.setContent(new GameTSCtrl(PlayView) { extent = Canvas.getExtent(); });
}

// Called by the canvas after each change of its video mode, with the new
// height. The game has one set of screens, laid out for every size from
// 800 x 600 up, which follow the canvas by their sizing: none is loaded.
function loadResFittingGuis(%height)
{
}

// Escape quits, as closing the window does.
new ActionMap(VorlithKeys);
VorlithKeys.bindCmd(keyboard, "escape", "", "quit();");

function GuiCanvas::onWindowClose(%this)
{
   quit();
}

// Loads levels/NAME.mis with its datablocks and materials
// (levels/NAME/NAME.cs) and connects to it. False, with one line, when the
// level cannot be shown; $Level::loadFailure then says why. A level without
// its setup script still loads, with a line that names the script: only the
// game's own datablocks and materials are there for it ($Game::missingSetup
// names the script while the level is shown).
function loadLevel(%name)
{
   $Level::loadFailure = "";
   %file = "levels/" @ %name @ ".mis";
   if (!isFile(%file))
      return levelLoadFailed("no level file '" @ %file @ "'");
   %setup = "levels/" @ %name @ "/" @ %name @ ".cs";
   $Game::missingSetup = "";
   if (isFile(%setup))
      exec(%setup);
   else
   {
      $Game::missingSetup = %setup;
      warn("Vorlith - no setup script '" @ %setup @ "' for the level '" @ %name @
           "': it has only the game's own datablocks and materials");
   }
   $Server::MissionFile = %file;
   $Client::MissionFile = %file;
   exec(%file);
   if (!isObject(MissionGroup))
      return levelLoadFailed("the level file '" @ %file @ "' made no MissionGroup");
   if (!isObject(MissionCleanup))
      new SimGroup(MissionCleanup);
   // What the level makes while it runs (the characters' bodies among it)
   // goes when the level does.
   $instantGroup = MissionCleanup;
   if (isFunction("onLevelLoaded"))
      onLevelLoaded();
   new GameConnection(LocalClient);
   %error = LocalClient.connectLocal();
   if (%error !$= "")
      return levelLoadFailed("could not connect to the level: " @ %error);
   VorlithKeys.push();
   return true;
}

function levelLoadFailed(%why)
{
   error("Vorlith - " @ %why);
   $Level::loadFailure = %why;
   return false;
}

function GameConnection::onConnect(%client)
{
   %client.transmitDataBlocks(1);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
   // A shown level has its own camera; a district of the world is seen
   // through the game camera the play drives.
   if (isObject(LevelCamera))
      %client.setControlObject(LevelCamera);
   else if (isObject(GameCamera))
      %client.setControlObject(GameCamera);
}

// The client holds every object the level always sends (its side of the
// pair says so to the level's, %client): the level has arrived, and the
// frames count from here.
function GameConnection::onGhostAlwaysObjectsReceived(%client)
{
   %client.levelArrived = true;
   beginCounting();
}

// A level whose connection breaks never arrives: a run that counts frames
// fails rather than measure an empty scene.
function GameConnection::onConnectionError(%client, %text)
{
   error("Vorlith - the connection to the level failed: " @ %text);
   if ($Game::frames > 0 && !$Game::counting)
      quitWithStatus(1);
}

// Progress of the datablock download and of the first ghosts; the level's
// are few.
function onDataBlockObjectReceived(%index, %total)
{
}

function onGhostAlwaysStarted(%count)
{
}

function onGhostAlwaysObjectReceived()
{
}

// Progress of a shape's import from a COLLADA document: the share done,
// from 0 to 1, and its step. The game shows no loading bar for it.
function updateTSShapeLoadProgress(%progress, %message)
{
}

// The frame counter: a step of the main loop draws one frame, and with a
// frame count each step advances the simulation by the same 16 ms, so a
// call every 16 ms counts the frames (and a run shows the same scene on any
// machine). Frames count from the moment the client holds the level's
// objects. With a frame count the run ends after it; with a
// shot the picture of the last frame is written first.
function startFrames(%frames, %shot)
{
   $Game::frameCount = 0;
   $Game::frames = %frames;
   $Game::shotName = %shot;
   $Game::shotWait = 0;
   if (%frames <= 0)
      return;
   $timeAdvance = $Game::frameMs;
   // A run without a window would end while nothing is scheduled.
   $Game::waitedFrames = 0;
   schedule($Game::frameMs, 0, waitForLevel);
}

// Waits for the client to have the level, for at most 1,000 frames.
function waitForLevel()
{
   if ($Game::counting)
      return;
   $Game::waitedFrames++;
   if ($Game::waitedFrames > 1000)
   {
      error("Vorlith - the level did not arrive at the client; no frames counted");
      quitWithStatus(1);
      return;
   }
   schedule($Game::frameMs, 0, waitForLevel);
}

$Game::frameMs = 16;

function beginCounting()
{
   if ($Game::frames <= 0 || $Game::counting)
      return;
   $Game::counting = true;
   $Game::startMs = getRealTime();
   schedule($Game::frameMs, 0, countFrame);
}

function countFrame()
{
   if ($Game::frameCount < $Game::frames)
   {
      $Game::frameCount++;
      if ($Game::frameCount == $Game::frames)
         reportFrames();
      schedule($Game::frameMs, 0, countFrame);
      return;
   }
   // The null device draws no picture: a run that asked for one fails
   // rather than name a file that is not there.
   if ($Game::shotName !$= "" && $pref::Video::displayDevice $= "NullDevice")
   {
      error("Vorlith - no screenshot " @ $Game::shotName @ ".png: the null device draws no picture");
      quitWithStatus(1);
      return;
   }
   // The shot is written while a later frame draws.
   if ($Game::shotName !$= "" && $Game::shotWait == 0)
      screenShot($Game::shotName, "PNG");
   $Game::shotWait++;
   if ($Game::shotName !$= "" && $Game::shotWait < 10)
   {
      schedule($Game::frameMs, 0, countFrame);
      return;
   }
   if ($Game::shotName !$= "")
      echo("Vorlith - screenshot " @ $Game::shotName @ ".png in the user data folder");
   quit();
}

function reportFrames()
{
   %seconds = (getRealTime() - $Game::startMs) / 1000;
   %rate = %seconds > 0 ? $Game::frameCount / %seconds : 0;
   %lighting = getActiveLightManager();
   if (%lighting $= "")
      %lighting = "no light manager";
   // What a quiet run measured, and all that follows, is shown.
   setStandardOutputQuiet(false);
   echo("Vorlith - " @ $Game::frameCount @ " frames on " @ $pref::Video::displayDevice @ " with "
        @ %lighting @ ": " @ mFloatLength(%rate, 1) @ " frames a second");
}
