// A pop-up menu of five coloured entries, an extended menu with a category
// and a file tree of the folder "art". A watcher reports the lists and the
// tree as they change; the callbacks echo what was chosen. "open.png" shows
// the plain menu's open list after the move, "closed.png" the closed menu
// with its choice; opening a script in the tree ends the run.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
$pref::Video::mode = "800 600 false 32 60 0";
new GuiControlProfile(GuiDefaultProfile) { modal = true; canKeyFocus = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(PmRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(PmMenuProfile)
{
   modal = true; canKeyFocus = true; opaque = true; fontSize = 14; border = 1;
   fontColor = "255 255 255 255"; fontColorHL = "255 255 0 255"; fontColorSEL = "255 255 255 255";
   fontColorNA = "255 255 255 255";
   fillColor = "90 90 90 255"; fillColorHL = "120 60 0 255"; fillColorNA = "90 90 90 255";
   fillColorSEL = "0 0 220 255"; textOffset = "4 2";
};
new GuiControlProfile(PmTreeProfile)
{
   modal = true; canKeyFocus = true; bitmap = "tree"; hasBitmapArray = true; border = 0; fontSize = 14;
   fontColor = "255 255 255 255"; fontColorHL = "255 255 0 255"; fontColorSEL = "0 0 0 255";
   fillColorHL = "0 0 120 255"; fillColorSEL = "0 200 0 255";
};

// The open list is the text list inside the scroll control of the dialog
// the menu pushes over its content; "" while no list is open.
function pmOpenList()
{
   %count = Canvas.getCount();
   if (%count < 2)
      return "";
   %scroll = Canvas.getObject(%count - 1).getObject(0);
   return %scroll.getObject(0);
}

// Reports each opening and closing of a list with its row count and the
// tree's item count as it grows, so that the drive knows when a click has
// arrived. Arrow keys move the open list's row without a callback: the
// watcher sees the plain list's move to row 1, echoes its place and row
// height, and takes the picture of the open list.
function pmWatch()
{
   %list = pmOpenList();
   %rows = %list $= "" ? 0 : %list.rowCount();
   if (%rows != $pmRows)
      echo(%rows == 0 ? "list closed " @ $pmRows : "list open " @ %rows);
   $pmRows = %rows;
   if (%rows == 5 && %list.getSelectedRow() == 1 && !$pmShotOpen)
   {
      $pmShotOpen = true;
      %at = %list.getParent().getPosition();
      echo("list row 1 at " @ getWord(%at, 0) @ " " @ getWord(%at, 1) @ " " @
           (getWord(%list.getExtent(), 1) / %rows));
      schedule(500, 0, pmShoot, "open");
   }
   %items = PmTree.getItemCount();
   if (%items != $pmTreeItems)
      echo("tree items " @ %items);
   $pmTreeItems = %items;
   schedule(100, 0, pmWatch);
}

function PmPlain::onSelect(%this, %id, %text)
{
   echo("onSelect " @ %id @ " " @ %text);
   schedule(500, 0, pmShoot, "closed");
}
function PmPlain::onCancel(%this)
{
   echo("onCancel PmPlain");
}
function PmEx::onHotTrackItem(%this, %id)
{
   if (%id !$= $pmLastHot)
      echo("onHotTrackItem " @ %id);
   $pmLastHot = %id;
}
function PmEx::onSelect(%this, %id, %text)
{
   echo("onSelect " @ %id @ " " @ %text);
}
function PmEx::onCancel(%this)
{
   echo("onCancel PmEx");
}
function PmTree::onSelectPath(%this, %path)
{
   echo("onSelectPath " @ %path);
   if (%path $= "art/ui/main.cs")
      schedule(1000, 0, quit);
}
function pmShoot(%name)
{
   screenShot(%name, "PNG");
   schedule(600, 0, echo, "shot " @ %name);
}

new GuiCanvas(Canvas);
new GuiControl(PmRoot)
{
   profile = PmRootProfile; extent = "800 600";
   new GuiPopUpMenuCtrl(PmPlain) { profile = PmMenuProfile; position = "20 20"; extent = "200 22"; };
   new GuiPopUpMenuCtrlEx(PmEx) { profile = PmMenuProfile; position = "300 20"; extent = "200 22"; };
   new GuiScrollCtrl(PmTreeScroll)
   {
      profile = PmRootProfile; position = "20 300"; extent = "300 200";
      hScrollBar = "alwaysOff"; vScrollBar = "alwaysOff";
      new GuiFileTreeCtrl(PmTree)
      {
         profile = PmTreeProfile; position = "0 0"; extent = "300 200"; itemHeight = 20; rootPath = "art";
      };
   };
};
PmPlain.add("Red|255|0|0", 1);
PmPlain.add("Green|0|255|0", 2);
PmPlain.add("Blue|0|0|255", 3);
PmPlain.add("Yellow|255|255|0", 4);
PmPlain.add("Purple|160|0|160", 5);
PmPlain.setSelected(1, false);
PmEx.addCategory("Fruit");
PmEx.add("Apple", 1);
PmEx.add("Pear", 2);
Canvas.setContent(PmRoot);
$pmRows = 0;
$pmTreeItems = -1;
$pmShotOpen = false;
pmWatch();
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
