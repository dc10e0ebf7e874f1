// Checks that the names the game's code and data rely on are defined once
// the start-up scripts have run. The names file holds one name a line,
// fields parted by '|':
//
//    kind | name [| class or count [| first-last]]
//
// Kinds: function, method (Scope::name), object and datablock (with an
// optional class), collection (with its least count), variable, array (with
// its count of entries from 0), file and material (a name a shape carries,
// which a material maps). A name holding "%d" or "%0Nd" is
// checked for every index of the range. '#' starts a comment line.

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
   }
   return "";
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
            echo("missing: " @ %kind @ " " @ %each);
            %missing++;
         }
      }
   }
   %reader.close();
   %reader.delete();
   echo("Content check: " @ %missing @ " missing");
   return %missing;
}
