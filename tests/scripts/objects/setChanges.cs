// Sets stay exact when a script inserts into a group or sorts with a
// comparator that changes the set it sorts.
new SimGroup(Shelf);
%jar = new SimObject(Jar);
echo("jar in root ", RootGroup.isMember(%jar));
Shelf.insert(%jar, 0);
echo("jar in shelf ", Shelf.isMember(%jar), " in root ", RootGroup.isMember(%jar));
Shelf.delete();
echo("jar deleted with its shelf ", isObject(Jar));

function listPile(%label)
{
   %text = "";
   foreach (%item in Pile)
      %text = %text SPC %item.getName() @ "=" @ %item.weight;
   echo(%label, ":", %text);
}
new SimSet(Pile);
for (%i = 0; %i < 6; %i++)
   Pile.add(new SimObject("Item" @ %i) { weight = (%i * 5) % 6; });
function byWeight(%a, %b) { return %a.weight - %b.weight; }
Pile.sort("byWeight");
listPile("sorted");

function changing(%a, %b)
{
   if (!Pile.changed)
   {
      Pile.changed = 1;
      Pile.add(new SimObject(Latecomer) { weight = -1; });
      Item3.delete();
      Pile.remove(Item0);
   }
   return %b.weight - %a.weight;
}
Pile.sort("changing");
listPile("changed");

new SimSet(Other);
Other.add(new SimObject(Zed) { weight = 1; });
Other.add(new SimObject(Amy) { weight = 2; });
function byName(%a, %b) { return stricmp(%a.getName(), %b.getName()); }
function nesting(%a, %b)
{
   if (!Pile.nested)
   {
      Pile.nested = 1;
      Other.sort("byName");
   }
   return %a.weight - %b.weight;
}
Pile.sort("nesting");
listPile("nested");
echo("other: ", Other.getObject(0).getName(), " ", Other.getObject(1).getName());
