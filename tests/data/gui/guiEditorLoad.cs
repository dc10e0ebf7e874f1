// Pastes "edited.gui" into an empty editor and echoes where the pasted
// control stands and which control holds it.
exec("./guiEditorProfiles.cs");
new GuiCanvas(Canvas);
new GuiControl(GeRoot)
{
   profile = GeBackProfile; extent = "800 600";
   new GuiControl(GeContent) { profile = GeBackProfile; extent = "800 600"; };
   new GuiEditCtrl(GeEditor) { profile = GeEditorProfile; extent = "800 600"; };
};
Canvas.setContent(GeRoot);
GeEditor.setContentControl(GeContent);
GeEditor.loadSelection("edited.gui");
echo("loaded " @ GeFirst.getPosition() @ " in " @ GeFirst.getGroup().getName());
echo("ready");
schedule(4000, 0, quit);
