// A GUI file written by the controls runs again into the same tree: names,
// add groups, fields and children come back, and nothing in a name or a
// group name can run as script.
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiFilePanelProfile) { modal = true; };

new GuiControl(GfRoot, "GfEditorGroup") {
   profile = "GuiFilePanelProfile";
   position = "1 2";
   extent = "300 200";
   command = "echo(\"clicked \" @ $ThisControl.getName());";
   tooltip = "a \"quoted\" tip";
   ihWheelUp = true;
   modal = true;
   setFirstResponder = true;
   new GuiControl(GfChild, "GfEditorGroup") {
      extent = "30 40";
      horizSizing = "relative";
      accelerator = "ctrl s";
      variable = "$gfValue";
   };
   new GuiControl() { position = "5 5"; visible = false; };
};
new GuiControl(GfOther, "GfEditorGroup\"); echo(\"injected\"); //");

function describe(%c)
{
   // The parent for a child, the add group's internal name at the top.
   %group = %c.getGroup().getName();
   if (%group $= "")
      %group = %c.getGroup().getInternalName();
   echo(%c.getClassName() @ " [" @ %c.getName() @ "] group [" @ %group @ "] profile " @ %c.profile @
        " pos " @ %c.position @ " ext " @ %c.extent @ " visible " @ %c.visible);
   echo("  command [" @ %c.command @ "] tooltip [" @ %c.tooltip @ "] wheel " @ %c.ihWheelUp @
        " sizing " @ %c.horizSizing @ " acc [" @ %c.accelerator @ "] var [" @ %c.variable @ "]");
   for (%i = 0; %i < %c.getCount(); %i++)
      describe(%c.getObject(%i));
}

echo("-- built");
describe(GfRoot);
describe(GfOther);
echo("root in the named group: " @ (GfRoot.getGroup().getGroup() == GuiGroup.getId()));

echo("saved " @ GfRoot.save("golden:/tree.gui") @ " " @ GfOther.save("golden:/other.gui"));
%file = new FileObject();
%file.openForRead("golden:/tree.gui");
while (!%file.isEOF())
   echo("| " @ %file.readLine());
%file.openForRead("golden:/other.gui");
while (!%file.isEOF())
   echo("| " @ %file.readLine());
%file.delete();

GfRoot.delete();
GfOther.delete();
echo("-- executed again");
exec("golden:/tree.gui");
exec("golden:/other.gui");
describe(GfRoot);
describe(GfOther);
// The default profile is not modal: a click falls through the child.
echo("hit " @ GfRoot.findHitControl(10, 10).getName());

echo("-- extents");
GfChild.setExtent("50 60");
echo("one text " @ GfChild.getExtent());
GfChild.setExtent(70, 80);
GfChild.setExtent(50, 60);
echo("two numbers " @ GfChild.getExtent());
GfChild.setExtent("");
echo("empty " @ GfChild.getExtent() @ " min " @ GfChild.getMinExtent());
GfChild.setExtent();
