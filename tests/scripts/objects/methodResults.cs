// Results of method calls stored into variables and used again: ids, flags
// and counters (which a variable may keep as numbers), texts that only look
// like numbers, and an object deleted while a variable still holds its id.
function MethodResults::activate(%this) { %this.state = !%this.state; return %this; }
function MethodResults::value(%this) { return %this.state; }
function MethodResults::count(%this) { %this.counter = %this.counter + 1; return %this.counter; }
function MethodResultsNth::activate(%this)
{
   %this.counter = %this.counter + 1;
   if (%this.counter >= %this.count_max)
   {
      Parent::activate(%this);
      %this.counter = 0;
   }
   return %this;
}
function methodResultsMake(%start) { return new SimObject() { class = "MethodResults"; state = %start; }; }

function methodResultsMain()
{
   // Starting states: numbers, texts, nothing; each toggled three times.
   foreach$ (%start in "1 0 007 2 -1 0.5 abc")
   {
      %o = methodResultsMake(%start);
      %line = %start @ ":";
      for (%i = 0; %i < 3; %i++)
      {
         %val = %o.activate().value();
         %line = %line SPC %val @ "/" @ (%val ? "t" : "f") @ "/" @ (%val + 1);
      }
      echo(%line);
      %o.delete();
   }
   %o = methodResultsMake("");
   %val = %o.activate().value();
   echo("empty start: [", %val, "] ", %val $= "1");

   // A returned id kept in a variable selects, joins and compares as its text.
   %o = methodResultsMake(1);
   %same = %o.activate();
   echo("id: ", %same == %o, " ", %same $= %o, " ", strlen(%same) == strlen(%o), " ", %same.state, " ",
        %same.activate().value(), " ", isObject(%same));
   %n = %o.count();
   %n = %o.count();
   echo("counter: ", %n, " ", %n * 2, " ", %n @ "x", " ", %o.counter);

   // Parent:: calls through the super class.
   %nth = new SimObject() { class = "MethodResultsNth"; superClass = "MethodResults"; state = 1; count_max = 3; counter = 0; };
   %line = "nth:";
   for (%i = 0; %i < 7; %i++)
      %line = %line SPC %nth.activate().value() @ "." @ %nth.counter;
   echo(%line);
   %nth.delete();

   // Deleted while held: the fields read empty, the id stays the same text.
   %o.delete();
   echo("gone: [", %same.state, "] ", isObject(%same), " ", %same $= %o);
}

methodResultsMain();
