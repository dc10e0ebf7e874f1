// What a run on the creation screen or the inventory reports besides the
// screens (with watch.cs): whether the body view shows a model, and its
// picture once a second of the wall clock while it does ("shot CcsBodyN",
// "shot InvBodyN").

function watchValues()
{
   bodyWatchView(CCS_CharView, "body shown", "CcsBody");
   bodyWatchView(invCharView, "inventory body shown", "InvBody");
}

function bodyWatchView(%view, %name, %stem)
{
   if (!isObject(%view) || !%view.isAwake())
      return;
   %radius = %view.getMyModelSphereRadius();
   watchValue(%name, %radius > 0 ? 1 : 0);
   if (%radius > 0 && getRealTime() - $bodyWatchShotAt[%stem] > 1000)
   {
      $bodyWatchShotAt[%stem] = getRealTime();
      watchShot(%stem);
   }
}
