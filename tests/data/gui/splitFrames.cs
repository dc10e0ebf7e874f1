// Shows "splitFrames.gui" on the canvas of the graphics adapter the program
// finds and says "ready". A watcher echoes the split point and the frame
// set's column offset whenever they change; the rollout's fold is echoed
// and, half a second later, a screenshot ("splitFrames.png" in the user
// folder) is taken and the run ends.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(SfRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(SfBarProfile) { modal = true; border = 0; fillColor = "255 255 255 255"; fillColorHL = "255 0 255 255"; };
new GuiControlProfile(SfLeftProfile) { modal = true; opaque = true; fillColor = "200 0 0 255"; border = 0; };
new GuiControlProfile(SfRightProfile) { modal = true; opaque = true; fillColor = "0 0 200 255"; border = 0; };
new GuiControlProfile(SfRollProfile) { modal = true; opaque = true; fillColor = "0 160 0 255"; border = 0; };
new GuiControlProfile(SfBodyProfile) { modal = true; opaque = true; fillColor = "0 200 200 255"; border = 0; };
new GuiControlProfile(SfFramesProfile) { modal = true; border = 0; };
new GuiControlProfile(SfCellProfile) { modal = false; opaque = true; fillColor = "120 60 0 255"; border = 0; };
new GuiControlProfile(SfCreditsProfile) { modal = true; opaque = true; fillColor = "90 90 90 255"; border = 0; };
new GuiControlProfile(SfCreditsTextProfile) { opaque = true; fillColor = "240 240 240 255"; border = 0; };

function SfRoll::onCollapsed(%this)
{
   if (!$sfReady)
      return;
   echo("onCollapsed " @ %this.getExtent());
   schedule(500, 0, shoot);
}
function shoot()
{
   echo("credits " @ SfCreditsText.getPosition());
   echo("panels " @ SfLeft.getExtent() @ " " @ SfRight.getPosition() @ " " @ SfRight.getExtent());
   takeShot("splitFrames", "");
}
function watch()
{
   if (SfSplit.splitPoint !$= $sfSplit)
   {
      $sfSplit = SfSplit.splitPoint;
      echo("split " @ $sfSplit);
   }
   if (SfFrames.getColumnOffset(1) !$= $sfColumn)
   {
      $sfColumn = SfFrames.getColumnOffset(1);
      echo("column " @ $sfColumn);
   }
   schedule(50, 0, watch);
}
function start()
{
   $sfReady = true;
   watch();
   echo("ready");
}

new GuiCanvas(Canvas);
exec("splitFrames.gui");
Canvas.setContent(SfRoot);
schedule(500, 0, start);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
