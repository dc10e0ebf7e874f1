// Texts here are unique to this script: interned names keep the case they
// are first seen with. A script switches the editor on and off through an
// edit manager, records made and deleted objects on "EUndoManager" and steps
// back and forth; ids, groups and odd field texts survive every step.
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new UndoManager(EUndoManager);
new SimGroup(GuLevelGroup);
new EditManager(GuEditManager);

function GuEditManager::describe(%this)
{
   return "manager " @ %this.getName() @ " enabled " @ %this.isEditorEnabled();
}

echo("-- editing switch");
echo(GuEditManager.describe());
GuEditManager.editorEnabled();
echo(GuEditManager.describe());
GuEditManager.editorDisabled();
echo(GuEditManager.describe());
// Without a player there is nothing to store or move.
GuEditManager.setBookmark(3);
GuEditManager.gotoBookmark(3);
GuEditManager.setBookmark("abc");
GuEditManager.setBookmark(-1);
echo("bookmarks ignored");

function GuCreateStep::onUndone(%this) { echo("create step undone"); }
function GuCreateStep::onRedone(%this) { echo("create step redone"); }
function GuDeleteStep::onUndone(%this) { echo("delete step undone"); }
function GuDeleteStep::onRedone(%this) { echo("delete step redone"); }

echo("-- create");
%first = new ScriptObject(GuFirstRock) { kind = "rock"; };
%second = new ScriptObject(GuSecondRock) { kind = "pebble"; };
GuLevelGroup.add(%first);
GuLevelGroup.add(%second);
%create = new MECreateUndoAction(GuCreateStep);
echo("name [" @ %create.actionName @ "]");
%create.actionName = "Create Rocks";
%create.addObject(GuFirstRock);
%create.addObject(%second);
%create.addObject(GuNoSuchRock);
%create.addToManager(EUndoManager);
echo("next undo " @ EUndoManager.getNextUndoName());
EUndoManager.undo();
echo("after undo " @ isObject(%first) @ " " @ isObject(%second));
EUndoManager.redo();
echo("after redo same ids " @ (GuFirstRock.getId() == %first) @ " " @ (GuSecondRock.getId() == %second));
echo("groups " @ GuFirstRock.getGroup().getName() @ " " @ GuSecondRock.getGroup().getName());
echo("kinds " @ GuFirstRock.kind @ " " @ GuSecondRock.kind);

echo("-- delete");
GuSecondRock.note = "\"; echo(\"ran\"); \"" NL "second line";
%note = GuSecondRock.note;
%delete = new MEDeleteUndoAction(GuDeleteStep);
echo("name [" @ %delete.actionName @ "]");
%delete.deleteObject(GuSecondRock);
%delete.deleteObject(GuNoSuchRock);
%delete.addToManager(EUndoManager);
echo("deleted " @ !isObject(%second));
EUndoManager.undo();
echo("back " @ (GuSecondRock.getId() == %second) @ " in " @ GuSecondRock.getGroup().getName());
echo("note equal " @ (GuSecondRock.note $= %note));
EUndoManager.redo();
echo("deleted again " @ !isObject(%second));

echo("-- field");
%field = new InspectorFieldUndoAction() {
   objectId = GuFirstRock.getId();
   fieldName = "kind";
   fieldValue = "boulder";
   arrayIndex = "(NULL)";
};
echo("name [" @ %field.actionName @ "]");
%field.undo();
echo("kind " @ GuFirstRock.kind @ " kept " @ %field.fieldValue);
%field.redo();
echo("kind " @ GuFirstRock.kind @ " kept " @ %field.fieldValue);
%field.objectId = 0;
%field.undo();
echo("no object: kind " @ GuFirstRock.kind @ " kept " @ %field.fieldValue);
%field.delete();

EUndoManager.delete();
GuLevelGroup.delete();
GuEditManager.delete();
