// Shows "textList.gui" on the canvas of the graphics adapter the program
// finds, fills the list with 50 rows and says "ready" with the canvas point
// of row 3. A selection is echoed with the row's id; hovering the markup
// text takes a screenshot ("textList.png" in the user folder) and ends the
// run.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(ListRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(ListScrollProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(ListProfile)
{
   modal = true; canKeyFocus = true; fontSize = 14; fontColor = "200 200 200 255";
   fillColorHL = "0 0 220 255"; borderColorHL = "0 0 220 255"; fontColorHL = "255 255 255 255";
};
new GuiControlProfile(SlotProfile) { modal = true; fillColor = "0 90 0 255"; borderColor = "200 200 200 255"; };
new GuiControlProfile(TextProfile) { modal = true; fontSize = 32; fontColor = "120 120 120 255"; fontColorHL = "255 220 0 255"; };

function NameList::onSelect(%this, %id, %text)
{
   echo("selected " @ %id);
   %this.makeFirstResponder(true);
}
function hovered()
{
   // The pointer may rest on the markup when the window opens: only a hover
   // after the click counts.
   if ($hovered || NameList.getSelectedRow() < 0)
      return;
   $hovered = true;
   echo("hovered row " @ NameList.getSelectedRow());
   echo("scrolled " @ getWord(ListScroll.getScrollPosition(), 1));
   schedule(500, 0, shoot);
}
function shoot()
{
   takeShot("textList", "");
}
function sayReady()
{
   %row = NameList.getExtent().y / NameList.rowCount();
   %at = NameList.getGlobalPosition();
   echo("rows " @ getWord(%at, 0) @ " " @ getWord(%at, 1) @ " " @ %row);
   echo("row3 " @ (getWord(%at, 0) + 40) @ " " @ mFloor(getWord(%at, 1) + %row * 3.5));
   echo("ready");
}

new GuiCanvas(Canvas);
exec("textList.gui");
Canvas.setContent(ListRoot);
for (%i = 0; %i < 50; %i++)
   NameList.addRow(100 + %i, "name" @ %i TAB "value" @ %i);
HoverMarkup.setCoHL(FollowText);
schedule(500, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
