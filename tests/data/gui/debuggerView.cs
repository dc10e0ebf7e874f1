// Loads "debuggerView.gui" and shows "watched.cs" in its file view stopped
// at line 2, with line 3 breakable. It says "rowh=<row height>" and
// "ready" once drawn, "onSetBreakPoint=<line>" and "onSetWatch=<name>" for
// the view's callbacks, "onHandleRectChange" and "handleRect=<box>" for each
// drag step of the handles; 1.5 s after the last step it takes "debugger.png"
// and quits.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(DbgPlainProfile) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(DbgViewProfile) { modal = true; opaque = false; border = 0; fontSize = 20;
   fontColor = "255 255 255 255"; fontColorHL = "255 255 0 255"; fillColorHL = "0 0 90 255"; };
new GuiControlProfile(DbgBoxProfile) { modal = true; opaque = false; border = 0;
   borderColor = "0 128 255 255"; };

new GuiCanvas(Canvas);
initRenderManager();
exec("debuggerView.gui");
Canvas.setContent(DbgRoot);
DbgView.open("watched.cs");
DbgView.setBreakPosition(3);
DbgView.setCurrentLine(2, true);

function DbgSetCursorWatch(%name) { if (%name !$= "") echo("watch=" @ %name); }
function DbgView::onSetBreakPoint(%this, %line) { echo("onSetBreakPoint=" @ %line); }
function DbgView::onRemoveBreakPoint(%this, %line) { echo("onRemoveBreakPoint=" @ %line); }
function DbgView::onSetWatch(%this, %name) { echo("onSetWatch=" @ %name); }
function DbgHandles::onHandleRectChange(%this)
{
   echo("onHandleRectChange");
   echo("handleRect=" @ %this.handleRect);
   cancel($dbgShot);
   $dbgShot = schedule(1500, 0, shootDebugger);
}
function shootDebugger()
{
   takeShot("debugger", "");
}
function sayReady()
{
   echo("rowh=" @ getWord(DbgView.extent, 1) / 3);
   echo("ready");
}
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
