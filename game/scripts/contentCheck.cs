// Checks that the names the game's code and data rely on are defined once
// the start-up scripts have run. The names file holds one name a line,
// fields parted by '|':
//
//    kind | name [| class or count [| first-last]]
//
// Kinds: function, method (Scope::name), object and datablock (with an
// optional class), collection (with its least count), entry (a collection
// read by the index: "NAME/INDEX" with a word its text must hold, in any
// case, so that each entry means what its reader takes it for), variable,
// array (with
// its count of entries from 0), file and material (a name a shape carries,
// which a material maps), screen (a GUI object whose every control's
// command and actions call only defined functions), control (with its
// class and, after the range, the screen it sits inside), part
// (CONTAINER/INTERNAL: a control the code finds by its internal name inside
// a named container, with its class), and shapeobject, shapenode and
// shapesequence (a shape file with the name of a mesh object, a node or a
// sequence it holds, as a hit box or a door's sight node). A name holding
// "%d" or "%0Nd" is checked for every index of the range. '#' starts a
// comment line.

// name with its printf number form replaced by %index.
function contentCheckFormat(%name, %index)
{
   %at = strstr(%name, "%");
   if (%at < 0)
      return %name;
   %width = 0;
   %pad = " ";
   %cursor = %at + 1;
   if (getSubStr(%name, %cursor, 1) $= "0")
   {
      %pad = "0";
      %cursor++;
   }
   while (strstr("0123456789", getSubStr(%name, %cursor, 1)) >= 0 && getSubStr(%name, %cursor, 1) !$= "")
   {
      %width = %width * 10 + getSubStr(%name, %cursor, 1);
      %cursor++;
   }
   if (getSubStr(%name, %cursor, 1) !$= "d")
      return %name;
   %number = %index;
   while (strlen(%number) < %width)
      %number = %pad @ %number;
   return getSubStr(%name, 0, %at) @ %number @ getSubStr(%name, %cursor + 1, strlen(%name));
}

// Whether one name of a kind is there; "" for a kind not known.
function contentCheckHas(%kind, %name, %detail)
{
   switch$ (%kind)
   {
      case "function":
         return isFunction(%name);
      case "method":
         %split = strstr(%name, "::");
         if (%split <= 0)
            return false;
         return isMethod(getSubStr(%name, 0, %split), getSubStr(%name, %split + 2, strlen(%name)));
      case "object":
         return isObject(%name) && (%detail $= "" || %name.isMemberOfClass(%detail));
      case "datablock":
         return isObject(%name) && %name.isMemberOfClass("SimDataBlock")
                && (%detail $= "" || %name.isMemberOfClass(%detail));
      case "collection":
         %least = %detail $= "" ? 1 : %detail;
         return getStringCollectionSize(%name) >= %least;
      case "entry":
         %split = strrchr(%name, "/");
         %at = strlen(%name) - strlen(%split);
         %index = getSubStr(%split, 1, strlen(%split));
         if (%split $= "" || %at <= 0 || %index $= "" || %index !$= mFloor(%index) || %detail $= "")
            return false;
         %text = getStringCollectionEntry(getSubStr(%name, 0, %at), %index);
         return %text !$= "" && strstr(strlwr(%text), strlwr(%detail)) >= 0;
      case "variable":
         return getVariable(%name) !$= "";
      case "array":
         %count = %detail $= "" ? 1 : %detail;
         for (%i = 0; %i < %count; %i++)
            if (getVariable(%name @ %i) $= "")
               return false;
         return true;
      case "file":
         return isFile(%name);
      case "material":
         return getMaterialMapping(%name) !$= "";
      case "screen":
         return isObject(%name) && (%detail $= "" || %name.isMemberOfClass(%detail))
                && contentCheckCommands(%name) == 0;
      case "control":
         return isObject(%name) && (%detail $= "" || %name.isMemberOfClass(%detail))
                && contentCheckInside(%name, $contentCheckScreen);
      case "shapeobject":
         return contentCheckShapeHas(%name, %detail, "object");
      case "shapenode":
         return contentCheckShapeHas(%name, %detail, "node");
      case "shapesequence":
         return contentCheckShapeHas(%name, %detail, "sequence");
      case "part":
         %split = strstr(%name, "/");
         if (%split <= 0)
            return false;
         %container = getSubStr(%name, 0, %split);
         if (!isObject(%container) || !%container.isMemberOfClass("SimSet"))
            return false;
         %part = %container.findObjectByInternalName(getSubStr(%name, %split + 1, strlen(%name)), true);
         return isObject(%part) && (%detail $= "" || %part.isMemberOfClass(%detail));
   }
   return "";
}

// Whether the shape file holds a mesh object, node or sequence of the name.
function contentCheckShapeHas(%file, %part, %kind)
{
   if (%file $= "" || %part $= "" || !isFile(%file))
      return false;
   // A datablock of the shape loads it; the constructor reads what it holds.
   %loader = new StaticShapeData() { shapeFile = %file; };
   %shape = new TSShapeConstructor() { baseShape = %file; };
   if (!isObject(%shape))
   {
      if (isObject(%loader))
         %loader.delete();
      return false;
   }
   switch$ (%kind)
   {
      case "object":
         %index = %shape.getObjectIndex(%part);
      case "node":
         %index = %shape.getNodeIndex(%part);
      default:
         %index = %shape.getSequenceIndex(%part);
   }
   %shape.delete();
   if (isObject(%loader))
      %loader.delete();
   return %index >= 0;
}

// Whether a control sits inside the screen (no screen named: anywhere).
function contentCheckInside(%control, %screen)
{
   if (%screen $= "")
      return true;
   if (!isObject(%screen))
      return false;
   for (%at = %control.getParent(); isObject(%at); %at = %at.getParent())
      if (%at.getId() == %screen.getId())
         return true;
   return false;
}

// The functions a statement calls: names before a '(' that are not a
// method (no '.' or "::" before them) and not a word of the language.
function contentCheckCalls(%statement)
{
   %calls = "";
   %word = "";
   %before = "";
   %length = strlen(%statement);
   for (%i = 0; %i <= %length; %i++)
   {
      %c = getSubStr(%statement, %i, 1);
      if (%c !$= "" && strstr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:", %c) >= 0)
      {
         if (%word $= "")
            %before = %i > 0 ? getSubStr(%statement, %i - 1, 1) : "";
         %word = %word @ %c;
         continue;
      }
      if (%word !$= "" && %c $= "(" && %before !$= "." && %before !$= "%" && %before !$= "$"
          && strstr(" if while for switch switch$ return ", " " @ %word @ " ") < 0)
         %calls = %calls SPC %word;
      %word = "";
   }
   return trim(%calls);
}

// The fields of a control that hold statements the screens run: its
// command and the actions an item icon or a lit text runs on the mouse.
$contentCheckActionFields = "command altCommand clickAction mouseUpAction rightClickAction overAction outAction"
                            SPC "mouseMoveAction dragAction overActionCmd outActionCmd";

// Prints every call of a command or action of the screen's controls to a
// function that is not defined; returns their number.
function contentCheckCommands(%control)
{
   %missing = 0;
   foreach$ (%field in $contentCheckActionFields)
      foreach$ (%call in contentCheckCalls(%control.getFieldValue(%field)))
      {
         %split = strstr(%call, "::");
         %known = %split > 0 ? isMethod(getSubStr(%call, 0, %split), getSubStr(%call, %split + 2, strlen(%call)))
                             : isFunction(%call);
         if (!%known)
         {
            echo("missing: the " @ %field @ " of " @ %control.getName() @ " calls " @ %call);
            %missing++;
         }
      }
   for (%i = 0; %i < %control.getCount(); %i++)
      %missing += contentCheckCommands(%control.getObject(%i));
   return %missing;
}

// Prints every missing name and the total; returns the number of faults
// (missing names and lines not understood), or -1 when the file cannot be
// read.
function checkContentNames(%file)
{
   // The names file lies beside the game folder, outside its mount: it is
   // read by its native path.
   %reader = new FileObject();
   if (!%reader.openForRead(makeFullPath(%file)))
   {
      %reader.delete();
      error("Content check - cannot read the names file '" @ %file @ "'");
      return -1;
   }
   %missing = 0;
   %lineNumber = 0;
   while (!%reader.isEOF())
   {
      %line = %reader.readLine();
      %lineNumber++;
      %text = trim(%line);
      if (%text $= "" || getSubStr(%text, 0, 1) $= "#")
         continue;
      %kind = trim(getField(strreplace(%text, "|", "\t"), 0));
      %name = trim(getField(strreplace(%text, "|", "\t"), 1));
      %detail = trim(getField(strreplace(%text, "|", "\t"), 2));
      %range = trim(getField(strreplace(%text, "|", "\t"), 3));
      $contentCheckScreen = trim(getField(strreplace(%text, "|", "\t"), 4));
      %first = 0;
      %last = 0;
      %understood = %name !$= "" && contentCheckHas(%kind, "", "") !$= "";
      if (%range !$= "")
      {
         %dash = strstr(%range, "-");
         %first = getSubStr(%range, 0, %dash);
         %last = getSubStr(%range, %dash + 1, strlen(%range));
         if (%dash <= 0 || %first !$= mFloor(%first) || %last !$= mFloor(%last) || %first > %last
             || %first < 0)
            %understood = false;
      }
      if (!%understood)
      {
         error("Content check - " @ %file @ " line " @ %lineNumber @ " is not understood: " @ %line);
         %missing++;
         continue;
      }
      for (%index = %first; %index <= %last; %index++)
      {
         %each = contentCheckFormat(%name, %index);
         if (!contentCheckHas(%kind, %each, %detail))
         {
            // A part of a shape is named with the shape.
            echo("missing: " @ %kind @ " " @ %each @ (strstr(%kind, "shape") == 0 ? " " @ %detail : ""));
            %missing++;
         }
      }
   }
   %reader.close();
   %reader.delete();
   echo("Content check: " @ %missing @ " missing");
   return %missing;
}
