// Object declarations: names, fields, nesting, redefinition, sets and methods.
%a = new SimObject(Apple) { colour = "red"; size = 3; };
echo("apple ", %a == Apple, " ", isObject(%a), " ", Apple.colour, " ", Apple.size + 1);
Apple.colour = "green";
echo("recoloured ", Apple.colour, " ", %a.colour);
new SimGroup(Basket)
{
   new SimObject(Pear) { weight = 2; };
   new SimObject() { internalName = "plum"; weight = 1; };
   new SimSet(Crate) { weight = 0; };
};
echo("basket ", Basket.getCount());
echo("plum by internal name ", Basket->plum.weight);
foreach (%item in Basket) echo("member weight [", %item.weight, "]");
function SimObject::describe(%this) { return "weighs " @ %this.weight @ " " @ (%this == Pear); }
echo(Pear.describe());
new SimObject(Apple);
$Con::redefineBehavior = "unnameNew";
%b = new SimObject(Apple) { colour = "blue"; };
echo("unnamed ", %b.colour, " apple still ", Apple.colour);
$Con::redefineBehavior = "postfixNew";
$Con::redefineBehaviorPostfix = "_2";
new SimObject(Apple) { colour = "yellow"; };
echo("postfixed ", isObject(Apple_2), " ", Apple_2.colour);
$Con::redefineBehavior = "";
new NoSuchClass(Thing);
new SimObject(SimObject);
new SimObject(Copy : AbsentGoldenSource);
new SimObject(Copy : Apple);
echo("copied ", Copy.colour, " ", Copy.size);
foreach (%x in NoSuchSet) echo("never");
Basket.noSuchMethod();
echo("position [", Apple.position, "]");
Apple.position = "1 2 3";
echo("y ", Apple.position.y);
%p = "1 2 3"; %p.x = 5; %p.w = 9; echo("components [", %p, "]");
%long = "a"; for (%i = 0; %i < 11; %i++) %long = %long @ %long;
%p = %long SPC "2 3"; %p.y = 9; Apple.words = %long SPC "4 5"; Apple.words.z = 6;
echo("long components ", strlen(%p), " ", getWord(%p, 1), " ", strlen(Apple.words), " ", getWord(Apple.words, 2));
%n = new SimObject(Nested) { inner = new SimObject(Inner) { v = 7; }; };
echo("nested field ", isObject(Inner), " ", Inner.v);
