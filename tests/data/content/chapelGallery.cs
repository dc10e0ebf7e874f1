// The hero climbs the chapel's stairs to the gallery, alone, as the player
// sends one character: the chapel then shows the gallery whole and the
// nave below it without its inside, the roof hidden. Each step prints a
// "gallery ..." line the test reads.
$Game::frames = 1000000000;
$Game::frameMs = 32;

function galleryShown(%when)
{
   echo("gallery shown " @ %when);
   ChapelBuilding.meshOnList();
   echo("gallery shown end");
}

function galleryWait(%tries)
{
   if (getWord(sc1.getPosition(), 2) > 2)
   {
      echo("gallery hero at " @ worldToGridCoord(sc1.getPosition()) SPC getWord(sc1.getPosition(), 2));
      // The building follows the hero once the step onto the gallery's
      // tile is done.
      schedule(500, 0, galleryUp);
      return;
   }
   if (%tries <= 0)
   {
      echo("gallery stuck at " @ worldToGridCoord(sc1.getPosition()));
      quitWithStatus(3);
      return;
   }
   schedule(100, 0, galleryWait, %tries - 1);
}

function galleryUp()
{
   galleryShown("on the gallery");
   echo("gallery in combat " @ isInCombat());
   quitWithStatus(0);
}

function galleryStart()
{
   galleryShown("in the nave");
   togglePartyFollowingPC();
   if (!apmsInteract(ChapelStairsUp))
      echo("gallery the stairs refused");
   galleryWait(300);
}

schedule(500, 0, galleryStart);
