// The module script: runs once when the Demo group loads.
$Greeter::loadedAs = $CurrentModuleId @ " version " @ $CurrentModuleVersion;
$Greeter::words = $Words::text;

function Greeter::create(%this)
{
   echo("create on " @ %this.getName() @ ": " @ $Words::text);
   %this.add(new ScriptObject(GreeterHelper));
}

function Greeter::destroy(%this)
{
   echo("destroy on " @ %this.getName() @ " holding " @ %this.getCount());
}
