// Objects selected by the values that name them: ids kept as texts, as
// integers and as floats, ids passed along as parameters and returns, names,
// vectors, and ids of objects that are gone.
function SelTarget::describe(%this)
{
   return %this.label @ "/" @ %this.count;
}

function SelTarget::bump(%this)
{
   %this.count = %this.count + 1;
   return %this;
}

function selCount(%object)
{
   return %object.count;
}

function selPair(%a, %b)
{
   return %a.label @ "+" @ %b.label @ "+" @ %a.label @ "+" @ %b.describe();
}

// The parameter's object goes away halfway: later selections find nothing.
function SelTarget::vanish(%this)
{
   %before = %this.label;
   %this.delete();
   return %before @ " [" @ %this.label @ "]";
}

function selMain()
{
   new SimObject(SelNamed) { class = "SelTarget"; label = "named"; count = 0; };
   %obj = new SimObject() { class = "SelTarget"; label = "plain"; count = 5; };

   %text = %obj.getId() @ "";
   %int = %obj | 0;
   %float = %obj + 0;
   echo("text: " @ %text.label @ " " @ %text.describe());
   echo("int: " @ %int.label @ " " @ %int.describe());
   echo("float: " @ %float.label @ " " @ %float.describe());

   %int.count = 7;
   echo("stored through an int: " @ %obj.count);
   %float.count++;
   echo("incremented through a float: " @ %obj.count @ " " @ selCount(%float) @ " " @ selCount(%int));
   echo("returned and chained: " @ %int.bump().bump().describe() @ " " @ %float.bump().count);

   %lead = "00" @ %obj.getId();
   echo("leading zeros: " @ %lead.label);

   %name = "SelNamed";
   echo("named: " @ %name.label @ " " @ %name.bump().describe());

   %vector = "1 2 3";
   %vector.z = 9;
   echo("vector: " @ %vector.y @ " [" @ %vector @ "]");
   %negative = -1;
   echo("negative: [" @ %negative.x @ "] [" @ %negative.label @ "]");
   %zero = 0;
   echo("zero: [" @ %zero.x @ "] [" @ %zero.label @ "]");
   %long = "12345678901";
   echo("eleven digits: [" @ %long.x @ "] [" @ %long.label @ "]");

   %gone = new SimObject() { label = "gone"; };
   %goneInt = %gone | 0;
   %goneText = %gone.getId() @ "";
   %gone.delete();
   echo("gone: [" @ %goneInt.label @ "] [" @ %goneText.label @ "] " @ (%goneInt.x == %goneInt) @ " " @
        (%goneText.x $= %goneText));

   echo("pair: " @ selPair(%obj, SelNamed) @ " " @ selPair(SelNamed, %int));
   echo("vanish: " @ %obj.vanish() @ " " @ isObject(%obj));
   SelNamed.delete();

   // Names: found again after every change of the name tables.
   %first = new SimObject(SelTwin) { label = "first"; };
   echo("twin: " @ SelTwin.label @ " " @ seltwin.label);
   %second = new SimObject() { label = "second"; };
   %second.setName("SelTwin");
   echo("twin: " @ SelTwin.label);
   %second.delete();
   echo("twin: " @ SelTwin.label);
   %first.setName("SelRenamed");
   echo("renamed: [" @ SelTwin.label @ "] " @ SelRenamed.label @ " " @ isObject(SelTwin));
   %first.delete();
   echo("deleted: [" @ SelRenamed.label @ "] " @ isObject(SelRenamed));
   new SimObject(SelRenamed) { label = "again"; };
   echo("made again: " @ SelRenamed.label);
   %group = new SimGroup(SelGroup) { new SimObject(SelChild) { label = "child"; }; };
   %path = "SelGroup/SelChild";
   echo("path: " @ %path.label @ " " @ SelChild.label);
   %group.delete();
   SelRenamed.delete();
}

selMain();
