// The party goes down into the cellar, walks through the doorway in its
// east room into the ossuary, takes the ossuary's stairs up to its gallery,
// one member after the other as the player sends them, comes down again and
// walks back out into the cellar. At each stop the ossuary's shown meshes
// and where each member stands are printed as "ossuary ..." lines the test
// reads.
$Game::frames = 1000000000;
$Game::frameMs = 32;

function ossuaryShown(%when)
{
   echo("ossuary shown " @ %when);
   CryptOssuary.meshOnList();
   echo("ossuary shown end");
}

// Each member's grid tile and height, in the party's order.
function ossuaryParty(%when)
{
   %line = "ossuary party " @ %when;
   foreach$ (%id in getPcPartyCharIDs())
   {
      %at = ("sc" @ %id).getPosition();
      %line = %line @ " | " @ %id SPC worldToGridCoord(%at) SPC mFloor(getWord(%at, 2) + 0.5);
   }
   echo(%line);
}

// Runs %then once %test holds, looked at every 100 ms for at most %tries.
function ossuaryWait(%test, %then, %tries)
{
   if (eval("return " @ %test @ ";"))
   {
      eval(%then);
      return;
   }
   if (%tries <= 0)
   {
      echo("ossuary stuck waiting for " @ %test);
      ossuaryParty("stuck");
      quitWithStatus(3);
      return;
   }
   schedule(100, 0, ossuaryWait, %test, %then, %tries - 1);
}

function ossuaryHeight(%id)
{
   return mFloor(getWord(("sc" @ %id).getPosition(), 2) + 0.5);
}

// With the party's following off, each member takes the stairs in turn and
// is waited for until it stands at the height they lead to.
function ossuaryTakeStairs(%stairs, %height, %then)
{
   $ossuaryStairs = %stairs;
   $ossuaryHeight = %height;
   $ossuaryThen = %then;
   $ossuaryMembers = getPcPartyCharIDs();
   $ossuaryMember = 0;
   togglePartyFollowingPC();
   ossuaryNextOnStairs();
}

function ossuaryNextOnStairs()
{
   %id = getWord($ossuaryMembers, $ossuaryMember);
   if (%id $= "")
   {
      setControlledChar(1);
      togglePartyFollowingPC();
      // The building follows the last member once its step off the stairs
      // is done.
      schedule(500, 0, eval, $ossuaryThen);
      return;
   }
   $ossuaryMember++;
   setControlledChar(%id);
   if (!apmsInteract($ossuaryStairs))
      echo("ossuary the stairs refused " @ %id);
   ossuaryWait("ossuaryHeight(" @ %id @ ") == " @ $ossuaryHeight, "ossuaryNextOnStairs();", 200);
}

function ossuaryStart()
{
   ossuaryShown("from the start room");
   ossuaryTakeStairs(CryptCellarStairsDown, -4, "ossuaryInCellar();");
}

function ossuaryInCellar()
{
   ossuaryParty("in the cellar");
   // Through the doorway, to the middle of the ossuary's ground storey.
   apmsPcGoToPosition(2.5, 11.5);
   ossuaryWait("worldToGridCoord(sc1.getPosition()) $= \"18 27\"", "schedule(1000, 0, ossuaryInside);", 300);
}

function ossuaryInside()
{
   ossuaryParty("inside");
   ossuaryShown("on the ground storey");
   ossuaryTakeStairs(CryptOssuaryStairsUp, -2, "ossuaryOnGallery();");
}

function ossuaryOnGallery()
{
   ossuaryParty("on the gallery");
   ossuaryShown("on the gallery");
   ossuaryTakeStairs(CryptOssuaryStairsDown, -4, "ossuaryDown();");
}

function ossuaryDown()
{
   ossuaryParty("down again");
   ossuaryShown("down again");
   // Out through the doorway into the cellar's east room, the party
   // following.
   apmsPcGoToPosition(2.5, 7.5);
   ossuaryWait("ossuaryOut()", "schedule(1000, 0, ossuaryOutside);", 300);
}

// Every member stands south of the ossuary's inside, the doorway's tile
// being the wall's.
function ossuaryOut()
{
   foreach$ (%id in getPcPartyCharIDs())
      if (getWord(("sc" @ %id).getPosition(), 1) > 10)
         return false;
   return true;
}

function ossuaryOutside()
{
   ossuaryParty("outside");
   ossuaryShown("from the cellar");
   echo("ossuary in combat " @ isInCombat());
   quitWithStatus(0);
}

schedule(500, 0, ossuaryStart);
