// Dynamic fields read as numbers and written back: short digit texts, other
// spellings, and values replaced by longer and shorter ones or removed.
function FieldNumbers::get(%this) { return %this.f; }
function FieldNumbers::isOn(%this) { return %this.g; }

function fieldNumbersMain()
{
   %o = new SimObject() { class = "FieldNumbers"; };
   foreach$ (%w in "0 7 42 07 99 100 -1 1.5 +4 1e1 0x10 x")
   {
      %o.f = %w;
      %o.g = %w @ " ";
      echo(%w, " [", %o.f, "] ", %o.f + 0, " ", %o.f * 2, " ", !%o.f, " ", %o.f | 0, " ", %o.f - 0.5, " ",
           %o.g + 0, " ", %o.f == %o.g);
      %o.f++;
      %o.g += 2;
      echo("   after: [", %o.f, "] [", %o.g, "]");
      %got = %o.get();
      echo("   returned: [", %o.get(), "] [", %got, "] ", %o.get() + 1, " ", %o.get() * 0.5, " ",
           %o.isOn() ? "on" : "off", " ", %o.get() $= %o.f, " ", strlen(%o.get()));
   }
   foreach$ (%w in "0 5 07 00 42 99 100 -1 1.5 x")
   {
      %o.f = %w;
      %o.g = %w;
      %got = %o.get();
      echo("returned ", %w, ": [", %o.get(), "] [", %got, "] ", %o.get() + 1, " ", %o.isOn() ? "on" : "off",
           " ", %o.get() $= %w, " ", strlen(%got), " ", %o.get() | 0);
   }
   %o.f = "";
   echo("removed: [", %o.f, "] ", %o.f + 0, " ", !%o.f, " [", %o.get(), "]");
   %o.f = 3;
   %o.f = %o.f @ "000000000000000000000000000000";
   echo("long: [", %o.f, "] ", %o.f + 0);
   %o.f = 5;
   echo("short again: [", %o.f, "] ", %o.f + 0);
   %o.delete();
}
fieldNumbersMain();
