// Texts passed on as arguments and returned as they are: a text that spells
// a whole number keeps its exact text and readings whichever way it travels,
// and ids returned by methods select the same objects.
function idShow(%label, %v)
{
   echo(%label, " [", %v, "] ", %v + 0, " ", %v * 1.5, " ", %v | 0, " ", strlen(%v), " ", %v $= "7", " ",
        %v ? "yes" : "no");
}
function idGiveBack(%v) { return %v; }
function idPassOn(%label, %v) { idShow(%label, %v); }

foreach$ (%w in "0 7 007 00 2147483647 2147483648 4294967295 12345678901 -3 +3 3.0 1e3 0x1f 16777217 abc")
{
   %v = %w;
   idShow("variable " @ %w, %v);
   idShow("returned " @ %w, idGiveBack(%v));
   idShow("returned twice " @ %w, idGiveBack(idGiveBack(%v)));
   idPassOn("passed on " @ %w, %v);
   %r = idGiveBack(%v);
   idShow("stored " @ %w, %r);
   %n = %w | 0;
   idShow("int " @ %w, %n);
   idPassOn("int passed on " @ %w, %n);
   idShow("int returned " @ %w, idGiveBack(%n));
}
%v = " 5";
idShow("leading blank", idGiveBack(%v));
%v = "5 ";
idShow("trailing blank", idGiveBack(%v));
%v = "";
idShow("empty", idGiveBack(%v));

function IdLink::self(%this) { return %this; }
function IdLink::next(%this) { return %this.next; }
function IdLink::label(%this) { return %this.label; }
function IdLink::setLabel(%this, %label) { %this.label = %label; return %this; }

function idMain()
{
   %a = new SimObject() { class = "IdLink"; label = "a"; };
   %b = new SimObject() { class = "IdLink"; label = "b"; next = %a; };
   %a.next = %b;
   echo("chain: " @ %a.self().label() @ " " @ %a.next().label() @ " " @ %a.next().next().self().label());
   echo("same id: " @ (%a.self() == %a) @ " " @ (%a.self() $= %a) @ " " @ (%a.next().next() $= %a));
   %a.self().setLabel("a2").next().setLabel("b2");
   echo("stored through returns: " @ %a.label @ " " @ %b.label);
   %id = %a.self();
   echo("kept: " @ %id.label @ " " @ (%id $= %a.getId()) @ " " @ (strlen(%id) == strlen(%a.getId())));
   %a.delete();
   %b.delete();
}
idMain();
