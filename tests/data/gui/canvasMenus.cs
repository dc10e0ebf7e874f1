// A canvas window with a "File" menu on its menu bar: "Open" on control-O.
// The size of the window's video mode is reported four times a second, so
// that a resize from outside shows.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new GuiCanvas(Canvas);
new GuiControl(MenuRoot) { extent = "640 480"; };
Canvas.setContent(MenuRoot);

new PopupMenu(FileMenu);
FileMenu.insertItem(0, "Open", "ctrl o");
function FileMenu::onSelectItem(%this, %pos, %text)
{
   echo("selected " @ %pos @ " " @ getField(%text, 0));
   return true;
}
FileMenu.attachToMenuBar(Canvas, 0, "File");

function onExit() { echo("exit through onExit"); }
function reportMode()
{
   echo("mode " @ getWords(Canvas.getVideoMode(), 0, 1));
   schedule(250, 0, reportMode);
}
echo("ready " @ getWords(Canvas.getVideoMode(), 0, 1));
reportMode();
// Never waits longer than this for the test.
schedule(60000, 0, quit);
