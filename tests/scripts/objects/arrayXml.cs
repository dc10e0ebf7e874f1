// An array sorted by a script comparator is written out as an XML document,
// read back and walked element by element and attribute by attribute.
function byScore(%a, %b)
{
   return %a - %b;
}

$scores = new ArrayObject();
$scores.add("tanis", 42);
$scores.add("raist", 7);
$scores.add("sturm", 19);
$scores.add("flint", 100);
$scores.key["tas"] = 3;
$scores.setCurrent(2);
$scores.sortf("byScore");
echo("current after sort " @ $scores.getCurrent());
$scores.echo();

$doc = new SimXMLDocument();
$doc.addHeader();
$doc.addComment(" high scores ");
$doc.pushNewElement("Scores");
$doc.setAttribute("count", $scores.count());
$doc.setAttribute("order", "ascending");
for (%i = $scores.moveFirst(); %i != -1; %i = $scores.moveNext())
{
   $doc.pushNewElement("Entry");
   $doc.setAttribute("name", $scores.getKey(%i));
   $doc.setAttribute("score", $scores.getValue(%i));
   $doc.addText("rank " @ (%i + 1));
   $doc.popElement();
}
$doc.popElement();
$file = "arrayXmlGolden.tmp.xml";
echo("saved " @ $doc.saveFile($file));
$doc.delete();

$read = new SimXMLDocument();
echo("loaded " @ $read.loadFile($file) @ " error \"" @ $read.getErrorDesc() @ "\"");
echo("comment \"" @ $read.readComment(1) @ "\"");
if ($read.pushFirstChildElement("Scores"))
{
   for (%name = $read.firstAttribute(); %name !$= ""; %name = $read.nextAttribute())
      echo(%name @ " = " @ $read.attribute(%name));
   %more = $read.pushFirstChildElement("Entry");
   while (%more)
   {
      echo($read.elementValue() @ " " @ $read.attribute("name") @ " " @ $read.attributeS32("score") @ " (" @ $read.getText() @ ")");
      %more = $read.nextSiblingElement("Entry");
   }
   // The walk ends on an empty entry, which goes like any other.
   $read.popElement();
   echo("back at " @ $read.elementValue());
   $read.popElement();
}
echo("missing " @ $read.loadFile("arrayXmlGolden.missing.xml") @ " " @ ($read.getErrorDesc() !$= ""));
$read.delete();
echo("deleted " @ fileDelete($file));
$scores.delete();
