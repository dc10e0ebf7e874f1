// A dialogue's lines built from templates (dialogue.lua): a speaker's
// greeting chosen by mood, the tokens replaced by names, items, places and
// numbers, the first letter raised, the words counted, the line cut for a
// 60-character text box and the lines gathered into pages of four; 20,000
// lines. Prints a checksum, the last line and its cut. The word lists are
// global arrays. The argument is the number of lines.
$template[0] = "<greet>, <name>. The <item> you seek lies <dist> leagues to the <dir>.";
$template[1] = "<greet>! Have you seen my <item>? I lost it near the <place> when the moon was high.";
$template[2] = "<name>, you look <mood> today. <greet>.";
$template[3] = "bring me <count> <item>s and I will tell you what waits beyond the <place>.";
$template[4] = "<greet>, traveller. The road to the <place> is long and <mood>, <name>.";
$speaker[0] = "Aldric";
$speaker[1] = "Brenna";
$speaker[2] = "Cato";
$speaker[3] = "Dara";
$speaker[4] = "Evander";
$speaker[5] = "Fiona";
$speaker[6] = "Gorm";
$mood[0] = "happy";
$mood[1] = "angry";
$mood[2] = "sad";
$mood[3] = "tired";
$item[0] = "amulet";
$item[1] = "sword";
$item[2] = "lantern";
$item[3] = "scroll";
$item[4] = "ring";
$item[5] = "map";
$place[0] = "old mill";
$place[1] = "crypt";
$place[2] = "harbour";
$place[3] = "forest";
$place[4] = "tower";
$direction[0] = "north";
$direction[1] = "east";
$direction[2] = "south";
$direction[3] = "west";

function greeting(%mood)
{
   switch$ (%mood)
   {
      case "happy":
         return "Well met";
      case "angry":
         return "Away with you";
      case "sad":
         return "Alas";
   }
   return "Hmph";
}

function main(%lines)
{
   %check = 0;
   %page = "";
   %pages = 0;
   for (%i = 1; %i <= %lines; %i++)
   {
      %mood = $mood[%i % 4];
      %text = $template[%i % 5];
      %text = strreplace(%text, "<greet>", greeting(%mood));
      %text = strreplace(%text, "<name>", $speaker[%i % 7]);
      %text = strreplace(%text, "<mood>", %mood);
      %text = strreplace(%text, "<item>", $item[%i % 6]);
      %text = strreplace(%text, "<place>", $place[%i % 5]);
      %text = strreplace(%text, "<dir>", $direction[%i % 4]);
      %text = strreplace(%text, "<dist>", %i % 50 + 1);
      %text = strreplace(%text, "<count>", %i % 9 + 2);
      %text = strupr(getSubStr(%text, 0, 1)) @ getSubStr(%text, 1);
      %words = getWordCount(%text);
      // The cut: the last space within the box's 60 characters.
      %cut = strlen(%text);
      if (%cut > 60)
         %cut = strrchrpos(getSubStr(%text, 0, 60), " ");
      %head = getSubStr(%text, 0, %cut);
      %page = %page $= "" ? %head : %page NL %head;
      if (%i % 4 == 0)
      {
         %pages++;
         %check = (%check * 31 + strlen(%page)) % 1000003;
         %page = "";
      }
      %check = (%check * 31 + strlen(%text) + %words * 7 + %cut) % 1000003;
   }
   echo(%check SPC %pages SPC %text @ " | " @ %head);
}

main($Game::argc > 2 ? $Game::argv2 : 20000);
