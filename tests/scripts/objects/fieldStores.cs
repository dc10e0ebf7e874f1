// Stores into fields of the object a variable names, whatever the variable
// holds: an id as a number or as a text, a name, a vector, nothing, or an
// object that is gone; and the stored value used again.
function FieldStores::bump(%this)
{
   %this.count = %this.count + 1;
   %this.flag = !%this.flag;
   %this.label = "bumped" @ %this.count;
   return %this;
}

function fieldStoresMain()
{
   %o = new SimObject(FieldStoresNamed) { class = "FieldStores"; count = 0; };
   %text = %o.getId() @ "";
   %int = %o | 0;
   %name = "FieldStoresNamed";
   %lead = "0" @ %o.getId();
   %text.a = 1;
   %int.b = 2.5;
   %name.c = "three";
   %lead.d = "four";
   echo("stored: ", %o.a, " ", %o.b, " ", %o.c, " ", %o.d);
   %chained = %int.e = %text.f = 6;
   echo("chained: ", %chained, " ", %o.e, " ", %o.f);
   %o.bump().bump();
   %int.bump();
   echo("bumped: ", %o.count, " ", %o.flag, " ", %o.label);
   %o.g[1] = "indexed";
   %o.h = %o.g[1];
   echo("indexed: ", %o.g1, " ", %o.h);
   %int.count = "";
   echo("removed: [", %o.count, "] ", %o.count + 1);

   %vector = "1 2 3";
   %vector.y = 7;
   echo("vector: ", %vector);
   %nothing.field = 5;
   echo("nothing: [", %nothing, "] [", %nothing.field, "]");
   %o.delete();
   %int.late = 1;
   %text.late = 2;
   echo("gone: [", %int.late, "] [", %text.late, "]");
}
fieldStoresMain();
