// A module tree from the test data: Greeter (group Demo) depends on any
// version of Words, which comes at versions 1 and 2. Loading the group runs
// the newest Words first, then Greeter and its create function.
$Scripts::ignoreDSOs = true;
$m = new ModuleManager(Mods) { EchoInfo = false; };
echo("scanned " @ Mods.scanModules("^testData/modules"));
echo("registered " @ getWordCount(Mods.findModules()));
%words = Mods.findModule("Words", 2);
echo("Words 2: build " @ %words.BuildId @ " signature " @ %words.Signature @ " group " @ %words.Group);
echo("Greeter depends on " @ Mods.findModule("Greeter", 1).Dependencies);

echo("load " @ Mods.loadGroup("Demo"));
echo("script saw: " @ $Greeter::loadedAs @ " / " @ $Greeter::words);
echo("current module id after loading: '" @ $CurrentModuleId @ "'");
echo("loaded " @ getWordCount(Mods.findModules(true)) @ " helper " @ isObject(GreeterHelper));
echo("scope set " @ (Mods.findModule("Greeter", 1).ScopeSet == Greeter.getId()));

echo("unload " @ Mods.unloadGroup("Demo"));
echo("after unload: helper " @ isObject(GreeterHelper) @ " scope set " @ Mods.findModule("Greeter", 1).ScopeSet);
echo("loaded " @ getWordCount(Mods.findModules(true)));
$m.delete();
