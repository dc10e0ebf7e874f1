// Shows "scrollLog.gui" on the canvas of the graphics adapter the program
// finds, prints 200 lines into the log and brings the view back to the top
// before it says "ready". A scroll and a picked message are echoed with the
// scroll position; the picked message takes a screenshot ("scrollLog.png"
// in the user folder) and ends the run.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(LogRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(LogSkinProfile) { modal = true; bitmap = "skin"; hasBitmapArray = true; };
new GuiControlProfile(LogSwatchProfile) { opaque = true; fillColor = "200 0 0 255"; border = 0; };
new GuiControlProfile(LogButtonProfile)
{
   modal = true; border = 0; fillColor = "0 128 0 255"; fillColorHL = "0 128 0 255"; fillColorSEL = "0 128 0 255";
};

function LogScroll::onScroll(%this)
{
   if ($logReady)
      echo("onScroll " @ %this.getScrollPosition());
}
function LogView::onMessageSelected(%this, %level, %text)
{
   if ($logPicked)
      return;
   $logPicked = true;
   echo("onMessageSelected " @ %text @ " at " @ LogScroll.getScrollPosition());
   echo("cells " @ ArrayBtn0.getPosition() @ " " @ ArrayBtn1.getPosition() @ " " @ ArrayBtn1.getExtent() @
        " " @ ArrayBtn2.getPosition() @ " " @ ButtonArray.getPosition());
   schedule(500, 0, shoot);
}
function shoot()
{
   takeShot("scrollLog", "");
}
function toTop()
{
   LogScroll.scrollToTop();
   $logReady = true;
   echo("ready");
}

new GuiCanvas(Canvas);
exec("scrollLog.gui");
Canvas.setContent(LogRoot);
for (%i = 0; %i < 200; %i++)
   echo("log line " @ %i);
schedule(500, 0, toTop);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
