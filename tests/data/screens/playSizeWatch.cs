// The values a run that changes the screen size while playing reads: the
// camp's and the size's (their watchValues renamed by the test when it
// joins the scripts), the tile the leader stands on and the tile of the
// camp's point "byElda".

function watchValues()
{
   campWatchValues();
   sizeWatchValues();
   if (isObject(sc1))
      watchValue("leader", worldToGridCoord(sc1.getPosition()));
   watchValue("tile byElda", worldToGridCoord("-3.5 -2.5 0"));
}
