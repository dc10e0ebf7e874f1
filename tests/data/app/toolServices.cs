// The tool services as a script sees them on a machine without a display.
function PopupMenu::onAdd(%this)
{
   echo("onAdd " @ %this.getClassName());
}

$file = new PopupMenu();
$edit = new PopupMenu();
echo("file " @ $file.insertItem(0, "New", "ctrl n") SPC $file.insertItem(1, "Open", "ctrl o")
     SPC $file.insertItem(2, "") SPC $file.insertItem(3, "Quit", "ctrl q"));
$recent = new PopupMenu();
echo("edit " @ $edit.insertItem(0, "Cut") SPC $edit.insertSubMenu(1, "Recent", $recent)
     SPC $edit.insertItem(2, "Paste") SPC $edit.insertSubMenu(3, "Again", $recent));
echo("counts " @ $file.getItemCount() SPC $edit.getItemCount() SPC $recent.getItemCount());

$dialog = new OpenFileDialog();
echo("dialog [" @ $dialog.fileName @ "] [" @ $dialog.filters @ "] [" @ $dialog.title @ "] "
     @ $dialog.MustExist SPC $dialog.MultipleFiles SPC $dialog.changePath);
$dialog.MultipleFiles = "2.5";
echo("multiple " @ $dialog.MultipleFiles);
echo("execute " @ $dialog.Execute());

echo("redbook " @ redbookOpen() @ " [" @ redbookGetLastError() @ "]");
echo("devices " @ redbookGetDeviceCount() @ " [" @ redbookGetDeviceName(0) @ "] [" @ redbookGetLastError() @ "]");
$file.delete();
$edit.delete();
$dialog.delete();
