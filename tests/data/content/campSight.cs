// Reports, once the party has settled in the crypt's start room, which of
// the room's people the party sees: each is shown or hidden by the party's
// sight alone.
function campSightReport()
{
   foreach$ (%pair in "Elda:109 Brand:110")
   {
      %name = getSubStr(%pair, 0, strpos(%pair, ":"));
      %unit = "sc" @ getSubStr(%pair, strpos(%pair, ":") + 1, 8);
      echo("camp seen " @ %name SPC (isObject(%unit) ? %unit.isRenderEnabled : "none"));
   }
   quitWithStatus(0);
}
schedule(2500, 0, "campSightReport");
