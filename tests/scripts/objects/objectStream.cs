// A group saved as a binary object file comes back, nested the same way, as
// new objects; an undo action written in script undoes and redoes.
$outer = new SimGroup(SavedOuter) {
   tag = "outer";
   new ScriptObject(SavedLeaf) { tag = "leaf"; };
   new SimGroup(SavedInner) {
      new ScriptObject() { tag = "deep"; };
   };
};
$oldLeaf = SavedLeaf.getId();
echo("saved " @ saveObject(SavedOuter, "golden:/outer.bin"));
echo("missing " @ saveObject(NoSuchObject, "golden:/none.bin") @ " " @ isFile("golden:/none.bin"));
SavedOuter.delete();
echo("deleted " @ isObject(SavedOuter) @ isObject(SavedLeaf));

$loaded = loadObject("golden:/outer.bin");
echo("loaded " @ $loaded.getName() @ " " @ $loaded.getClassName() @ " " @ $loaded.tag @ " " @ $loaded.getCount());
echo("leaf " @ SavedLeaf.tag @ " fresh " @ (SavedLeaf.getId() != $oldLeaf));
echo("inner " @ SavedInner.getGroup().getName() @ " " @ SavedInner.getObject(0).tag);
echo("registered before container " @ (SavedInner.getObject(0).getId() < SavedInner.getId()) @ " "
     @ (SavedInner.getId() < $loaded.getId()));
echo("no file [" @ loadObject("golden:/absent.bin") @ "]");

function Stamp::undo(%this) { echo("undo " @ %this.actionName); }
function Stamp::redo(%this) { echo("redo " @ %this.actionName); }
function ScriptHistory::onAddUndo(%this) { echo("onAddUndo " @ %this.getUndoCount()); }

$history = new UndoManager(ScriptHistory);
$first = new UndoScriptAction() { class = Stamp; actionName = "first"; };
$first.addToManager(ScriptHistory);
$second = new UndoScriptAction() { class = Stamp; actionName = "second"; };
$second.addToManager(ScriptHistory);
ScriptHistory.undo();
ScriptHistory.undo();
echo("counts " @ ScriptHistory.getUndoCount() @ " " @ ScriptHistory.getRedoCount() @ " next "
     @ ScriptHistory.getNextRedoName());
ScriptHistory.redo();
echo("counts " @ ScriptHistory.getUndoCount() @ " " @ ScriptHistory.getRedoCount() @ " next "
     @ ScriptHistory.getNextUndoName());
$history.delete();
$loaded.delete();
