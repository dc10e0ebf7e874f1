// One method call site meeting different objects, classes and definitions in
// turn: what it calls must follow every change (the object, its class and
// super class, functions defined or redefined, packages), and fields toggled
// and counted through %this must read back as the same texts.
function SiteBase::who(%this) { return "base:" @ %this.tag; }
function SiteBase::flip(%this) { %this.state = !%this.state; return %this; }
function SiteBase::bump(%this) { %this.counter = %this.counter + 1; return %this.counter; }
function SiteLeaf::who(%this) { return "leaf>" @ Parent::who(%this); }

function siteCallAll(%list)
{
   %line = "";
   for (%i = 0; %i < getWordCount(%list); %i++)
   {
      %o = getWord(%list, %i);
      %line = %line @ "[" @ %o.who() @ "]";
   }
   return %line;
}

package SitePackage
{
   function SiteBase::who(%this) { return "pkg:" @ %this.tag; }
};

function siteMain()
{
   %base = new SimObject() { class = "SiteBase"; tag = "b"; state = 1; counter = 0; };
   %leaf = new SimObject() { class = "SiteLeaf"; superClass = "SiteBase"; tag = "l"; state = 0; counter = 5; };
   new SimObject(SiteNamed) { class = "SiteBase"; tag = "n"; };

   // The same site, objects of different classes in turn, twice over.
   echo("mixed: " @ siteCallAll(%base SPC %leaf SPC "SiteNamed" SPC %base SPC %leaf));
   echo("again: " @ siteCallAll(%leaf SPC %base SPC "sitenamed"));

   // An id with leading zeros, and a name naming no object.
   echo("zeros: " @ siteCallAll("00" @ %base));
   echo("unnamed: " @ siteCallAll("SiteNobody"));

   // A package replaces the base method: the leaf's Parent:: call sees it too.
   activatePackage(SitePackage);
   echo("package: " @ siteCallAll(%base SPC %leaf));
   deactivatePackage(SitePackage);
   echo("unpackaged: " @ siteCallAll(%base SPC %leaf));

   // A method defined and redefined between calls of the same site.
   eval("function SiteOther::who(%this) { return \"other:\" @ %this.tag; }");
   %other = new SimObject(SiteGone) { class = "SiteOther"; tag = "o"; };
   echo("defined: " @ siteCallAll(%other SPC %base));
   eval("function SiteOther::who(%this) { return \"redefined:\" @ %this.tag; }");
   echo("redefined: " @ siteCallAll(%other SPC %base));

   // Toggles and counters through %this, from texts of every kind.
   %line = "flip:";
   foreach$ (%start in "1 0 007 -2 0.0 on")
   {
      %base.state = %start;
      %line = %line SPC %start @ ">" @ %base.flip().state @ ">" @ %base.flip().state;
   }
   echo(%line);
   %line = "bump:";
   foreach$ (%start in "0 9 -1 1.5 007 abc")
   {
      %leaf.counter = %start;
      %line = %line SPC %start @ ">" @ %leaf.bump() @ ">" @ %leaf.bump() @ ">" @ %leaf.counter;
   }
   echo(%line);

   // A field emptied between reads of the same site, and one made anew.
   %base.state = "";
   echo("emptied: [" @ %base.state @ "] [" @ %base.flip().state @ "]");
   %base.fresh = "new";
   echo("fresh: " @ %base.fresh @ " " @ %leaf.fresh @ ".");

   // The object deleted between calls of the same site: its id selects
   // nothing any more, its name neither.
   %keep = %other.getId();
   echo("before: " @ siteCallAll(%keep SPC "SiteGone") @ " " @ %keep.tag);
   %other.delete();
   echo("deleted: " @ siteCallAll("SiteGone" SPC %base) @ " [" @ %keep.tag @ "] " @ isObject(%keep));

   %base.delete();
   %leaf.delete();
   SiteNamed.delete();
}

siteMain();
