// A method routed through components, and an object saved back into the
// file that declared it.
function GoldenA::greet(%this, %who) { echo("A greets " @ %who); return "a"; }
function GoldenB::greet(%this, %who) { echo("B greets " @ %who); return "b"; }
function GoldenTop::greet(%this, %who) { echo("top greets " @ %who); return "top"; }
function GoldenB::onlyB(%this) { echo("only B"); return "b only"; }

new DynamicConsoleMethodComponent(GoldenA);
new DynamicConsoleMethodComponent(GoldenB);
new DynamicConsoleMethodComponent(GoldenTop, GoldenA, GoldenB);
echo("count " @ GoldenTop.getComponentCount());
echo("direct " @ GoldenTop.greet("you"));
echo("routed " @ GoldenTop.onlyB());
GoldenTop.callMethod("greet", "", "all");
GoldenB.setEnabled(false);
GoldenTop.callMethod("greet", "", "some");
GoldenTop.delete();
echo("components left " @ isObject(GoldenA) @ isObject(GoldenB));

$file = new FileObject();
$file.openForWrite("golden:/saved.cs");
$file.writeLine("// kept as it is");
$file.writeLine("new ScriptObject(GoldenSaved) {");
$file.writeLine("   goldenValue = 1;");
$file.writeLine("   goldenSame = \"same\";");
$file.writeLine("};");
$file.close();
exec("golden:/saved.cs");
GoldenSaved.goldenValue = "two words";
GoldenSaved.goldenAdded = "x\"y";
$pm = new PersistenceManager();
$pm.setDirty(GoldenSaved);
echo("saved " @ $pm.saveDirty() @ " dirty " @ $pm.hasDirty());
$file.openForRead("golden:/saved.cs");
while (!$file.isEOF())
   echo("[" @ $file.readLine() @ "]");
$file.close();
$file.delete();
$pm.delete();
GoldenSaved.delete();
