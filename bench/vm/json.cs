// A JSON parser (objects, arrays, texts with escapes, numbers, true, false
// and null) reading 100 small documents, one unit's record each, 40 times
// over (json.lua); each parsed record's values are summed into a checksum.
// Objects and arrays become ScriptObjects (an array's elements are its
// fields item0, item1, ... and count), kept in a group deleted after each
// document; texts and numbers stay texts, true and false become 1 and 0,
// null the empty text. The argument is the number of documents.
function documentOf(%i)
{
   switch (%i % 3)
   {
      case 0:
         %tags = "\"melee\"";
      case 1:
         %tags = "\"ranged\", \"undead\"";
      default:
         %tags = "\"caster\", \"flying\", \"boss\"";
   }
   return "{\"id\": " @ %i @ ", \"label\": \"unit" @ %i @ "\", \"hp\": " @ (%i * 37) % 100 @
          ", \"pos\": [" @ (%i * 7) % 50 @ ", " @ (%i * 11) % 40 - 20 @ "], \"tags\": [" @ %tags @
          "], \"alive\": " @ (%i % 4 != 0 ? "true" : "false") @
          ", \"leader\": " @ (%i % 5 == 0 ? "null" : %i - 1) @
          ", \"note\": \"says \\\"hi\\\"\\tthen\\\\waits\\n\", \"stats\": {\"str\": " @ 5 + %i % 13 @
          ", \"dex\": " @ 3 + %i % 7 @ "}}";
}

// A document that does not parse prints its error line: the output is wrong.
function jsonFail(%what)
{
   error(%what @ " at " @ $jsonPos);
}

function jsonChar()
{
   return getSubStr($jsonText, $jsonPos, 1);
}

function skipSpace()
{
   %c = jsonChar();
   while (%c $= " " || %c $= "\t" || %c $= "\n" || %c $= "\r")
   {
      $jsonPos++;
      %c = jsonChar();
   }
}

function parseString()
{
   $jsonPos++;
   %out = "";
   while (true)
   {
      %c = jsonChar();
      if (%c $= "\"")
      {
         $jsonPos++;
         return %out;
      }
      if (%c $= "\\")
      {
         // switch$ compares without case: "\N" reads as "\n" too.
         switch$ (getSubStr($jsonText, $jsonPos + 1, 1))
         {
            case "\"":
               %out = %out @ "\"";
            case "\\":
               %out = %out @ "\\";
            case "/":
               %out = %out @ "/";
            case "b":
               %out = %out @ "\x08";
            case "f":
               %out = %out @ "\x0c";
            case "n":
               %out = %out @ "\n";
            case "r":
               %out = %out @ "\r";
            case "t":
               %out = %out @ "\t";
            default:
               jsonFail("unknown escape");
               return "";
         }
         $jsonPos += 2;
      }
      else if (%c $= "")
      {
         jsonFail("unterminated text");
         return "";
      }
      else
      {
         %out = %out @ %c;
         $jsonPos++;
      }
   }
}

function parseNumber()
{
   %start = $jsonPos;
   while (true)
   {
      %c = jsonChar();
      if (%c $= "" || strpos("+-0123456789.eE", %c) < 0)
         break;
      $jsonPos++;
   }
   return getSubStr($jsonText, %start, $jsonPos - %start);
}

function parseObject()
{
   $jsonPos++;
   %object = new ScriptObject();
   $jsonMade.add(%object);
   skipSpace();
   if (jsonChar() $= "}")
   {
      $jsonPos++;
      return %object;
   }
   while (true)
   {
      skipSpace();
      if (jsonChar() !$= "\"")
         jsonFail("expected a key");
      %key = parseString();
      skipSpace();
      if (jsonChar() !$= ":")
         jsonFail("expected ':'");
      $jsonPos++;
      %object.setFieldValue(%key, parseValue());
      skipSpace();
      %c = jsonChar();
      $jsonPos++;
      if (%c $= "}")
         return %object;
      if (%c !$= ",")
      {
         jsonFail("expected ',' or '}'");
         return %object;
      }
   }
}

function parseArray()
{
   $jsonPos++;
   %array = new ScriptObject() { count = 0; };
   $jsonMade.add(%array);
   skipSpace();
   if (jsonChar() $= "]")
   {
      $jsonPos++;
      return %array;
   }
   while (true)
   {
      %array.item[%array.count] = parseValue();
      %array.count++;
      skipSpace();
      %c = jsonChar();
      $jsonPos++;
      if (%c $= "]")
         return %array;
      if (%c !$= ",")
      {
         jsonFail("expected ',' or ']'");
         return %array;
      }
   }
}

function parseValue()
{
   skipSpace();
   %c = jsonChar();
   if (%c $= "{")
      return parseObject();
   if (%c $= "[")
      return parseArray();
   if (%c $= "\"")
      return parseString();
   if (getSubStr($jsonText, $jsonPos, 4) $= "true")
   {
      $jsonPos += 4;
      return 1;
   }
   if (getSubStr($jsonText, $jsonPos, 5) $= "false")
   {
      $jsonPos += 5;
      return 0;
   }
   if (getSubStr($jsonText, $jsonPos, 4) $= "null")
   {
      $jsonPos += 4;
      return "";
   }
   return parseNumber();
}

function parse(%document)
{
   $jsonText = %document;
   $jsonPos = 0;
   return parseValue();
}

// The sum of one record's values, all of them at least 0.
function valueOf(%unit)
{
   %sum = %unit.id + %unit.hp + %unit.pos.item0 + %unit.pos.item1 + 20 + strlen(%unit.label) +
          %unit.tags.count;
   for (%i = 0; %i < %unit.tags.count; %i++)
      %sum += strlen(%unit.tags.item[%i]);
   if (%unit.alive)
      %sum++;
   if (%unit.leader !$= "")
      %sum += %unit.leader;
   return %sum + strlen(%unit.note) + %unit.stats.str + %unit.stats.dex;
}

function main(%documents)
{
   for (%i = 1; %i <= %documents; %i++)
      %text[%i] = documentOf(%i);
   %check = 0;
   for (%run = 1; %run <= 40; %run++)
   {
      for (%i = 1; %i <= %documents; %i++)
      {
         $jsonMade = new SimGroup();
         %check = (%check * 31 + valueOf(parse(%text[%i]))) % 1000003;
         $jsonMade.delete();
      }
   }
   echo(%check SPC %text[%documents]);
}

main($Game::argc > 2 ? $Game::argv2 : 100);
