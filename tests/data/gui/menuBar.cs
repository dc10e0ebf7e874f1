// Shows "menuBar.gui" with a File menu: Open on ctrl o, a separator line and
// Recent with the submenu a.cs. The callbacks echo what was chosen; a
// watcher echoes where the topmost open list lies ("list <rows> <x> <y>
// <width> <row height>") whenever it changes. "open.png" in the user folder
// shows the first opened drop-down; choosing a.cs ends the run.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
$pref::Video::mode = "800 600 false 32 60 0";
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(MbRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(MbBarProfile)
{
   modal = true; opaque = true; border = 0; fontSize = 14;
   fillColor = "0 90 160 255"; fillColorHL = "200 120 0 255"; borderColorHL = "255 255 255 255";
   fontColor = "255 255 255 255"; fontColorHL = "255 255 0 255"; fontColorNA = "128 128 128 255";
   borderColor = "0 90 160 255";
};
new GuiControlProfile(MbSeparatorProfile)
{
   modal = false; border = 0; fontSize = 14; fontColor = "255 255 255 255";
   fillColor = "0 0 0 255"; borderColor = "255 255 0 255";
};

function MbBar::onMenuSelect(%this, %id, %text)
{
   echo("onMenuSelect " @ %id @ " " @ %text);
   if (!$mbShot)
   {
      $mbShot = true;
      schedule(600, 0, mbShoot, "open");
   }
}
function MbBar::onMenuItemSelect(%this, %menuId, %menuText, %id, %text)
{
   echo("onMenuItemSelect " @ %menuId @ " " @ %menuText @ " " @ %id @ " " @ %text);
   if (%text $= "a.cs")
      schedule(1000, 0, quit);
}
function MbBar::onSubmenuSelect(%this, %id, %text)
{
   echo("onSubmenuSelect " @ %id @ " " @ %text);
}
function mbShoot(%name)
{
   screenShot(%name, "PNG");
   schedule(600, 0, echo, "shot " @ %name);
}

// The open lists are the text lists inside the frames of the dialogs the
// bar pushes over the content.
function mbWatch()
{
   %report = "";
   %count = Canvas.getCount();
   if (%count >= 2 && Canvas.getObject(%count - 1).getCount() > 0)
   {
      %frame = Canvas.getObject(%count - 1).getObject(0);
      %list = %frame.getObject(0);
      %at = %list.getGlobalPosition();
      %rows = %list.rowCount();
      %report = "list " @ %rows @ " " @ %at @ " " @ getWord(%list.getExtent(), 0) @ " " @
                (getWord(%list.getExtent(), 1) / %rows);
   }
   if (%report !$= $mbReport && %report !$= "")
      echo(%report);
   $mbReport = %report;
   schedule(100, 0, mbWatch);
}

new GuiCanvas(Canvas);
exec("menuBar.gui");
MbBar.addMenu("File", 1);
MbBar.addMenuItem("File", "Open", 1, "ctrl o", -1, "echo(\"command Open\");");
MbBar.addMenuItem("File", "-", 2);
MbBar.addMenuItem("File", "Recent", 3);
MbBar.setMenuItemSubmenuState("File", "Recent", true);
MbBar.addSubmenuItem("File", "Recent", "a.cs", 30, "", -1);
Canvas.setContent(MbRoot);
$mbShot = false;
$mbReport = "";
mbWatch();
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
