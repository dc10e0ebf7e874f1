// Edits "guiEditor.gui" in place: echoes each selection, the first
// control's place after each move, the horizontal guides whenever they
// change and the delete; after the delete a screenshot ("guiEditor.png" in
// the user folder) is taken, the first control is selected and saved to
// "edited.gui", and the run ends.
exec("./guiEditorProfiles.cs");
exec("takeShot.cs");

function GeEditor::onSelect(%this, %ctrl)
{
   echo("selected " @ %ctrl.getName());
}
function GeEditor::onPostEdit(%this, %selection)
{
   echo("moved " @ GeFirst.getPosition());
}
function GeEditor::onDelete(%this)
{
   echo("deleted " @ GeContent.getCount());
   schedule(500, 0, shoot);
}
function shoot()
{
   takeShot("guiEditor", "save");
}
function save()
{
   GeEditor.select(GeFirst);
   GeEditor.saveSelection("edited.gui");
   echo("saved");
   quit();
}
function watch()
{
   GeEditor.writeGuides(GeContent, 1);
   if (GeContent.guidesHorizontal !$= $geGuides)
   {
      $geGuides = GeContent.guidesHorizontal;
      echo("guides " @ $geGuides);
   }
   schedule(50, 0, watch);
}

new GuiCanvas(Canvas);
exec("./guiEditor.gui");
Canvas.setContent(GeRoot);
GeEditor.setContentControl(GeContent);
watch();
schedule(500, 0, echo, "ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
