// Three collapsible windows under a panel, the first a legacy collapsing
// window. A drop stacks the second under the first; a click on the first's
// title collapses it and pulls the second up. The callbacks echo what
// happened; "collapsed.png" is taken after the collapse, which ends the run.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
$pref::Video::mode = "800 600 false 32 60 0";
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(CgRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(CgWindowProfile)
{
   modal = true; bitmap = "window"; hasBitmapArray = true; textOffset = "6 2"; justify = "left";
   fillColor = "220 220 220 255"; fontColor = "0 0 0 255"; border = 0;
};

function GuiWindowCtrl::onWindowPosChanged(%this)
{
   echo("moved " @ %this.getName() @ " " @ %this.position @ " " @ %this.extent);
}
function GuiWindowCtrl::onCollapse(%this)
{
   echo("onCollapse " @ %this.getName());
   echo("positions " @ CgFirst.position @ " " @ CgFirst.extent @ " / " @ CgSecond.position @ " / " @
        CgThird.position);
   schedule(500, 0, shoot, "collapsed");
}
function shoot(%name)
{
   takeShot(%name, "");
}

new GuiCanvas(Canvas);
new GuiControl(CgRoot)
{
   profile = CgRootProfile; extent = "800 600";
   new GuiWindowCollapseCtrl(CgFirst)
   {
      profile = CgWindowProfile; text = "1"; position = "50 50"; extent = "200 150";
      canClose = false; canMinimize = false; canMaximize = false;
   };
   new GuiWindowCtrl(CgSecond)
   {
      profile = CgWindowProfile; text = "2"; position = "400 50"; extent = "200 150"; canCollapse = true;
      canClose = false; canMinimize = false; canMaximize = false;
   };
   new GuiWindowCtrl(CgThird)
   {
      profile = CgWindowProfile; text = "3"; position = "550 400"; extent = "200 150"; canCollapse = true;
      canClose = false; canMinimize = false; canMaximize = false;
   };
};
Canvas.setContent(CgRoot);
echo("legacy " @ CgFirst.canCollapse);
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
