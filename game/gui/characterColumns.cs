// The columns of character values that the character sheet and the party
// replacement screen show side by side, one character a column: name,
// portrait and dismiss button, skill points, attack and defence, the six
// stats with their effects and the thirteen skills with level, next cost and
// rating. The screens' code writes them by name: the stem, the value's
// name and "_Char" with the column.

$charColumnStats = "str dex con per int cha";
$charColumnStatNames = "Strength\tDexterity\tConstitution\tPerception\tIntelligence\tCharisma";
$charColumnSkillNames = "Dagger\tSword\tAxe\tHammer\tSpear\tBow\tCrossbow\tThrowing\tDodge\tBlock\t"
                        @ "Critical strike\tCrafting\tAlchemy";
$charColumnCount = 4;
$charColumnWidth = 165;
$charColumnRow = 18;
// Where the rows of values start inside a column, and the skills below them.
$charColumnValuesTop = 50;
$charColumnSkillsTop = 232;

function charColumnText(%parent, %name, %profile, %x, %y, %w, %h, %text)
{
   %control = new GuiTextCtrl(%name) { profile = %profile; position = %x SPC %y; extent = %w SPC %h; text = %text; };
   %parent.add(%control);
   return %control;
}

// A value the mouse explains: hovering it fills the screen's hint with the
// breakdown of its kind for the column's character.
function charColumnValue(%parent, %name, %x, %y, %w, %hint, %column, %skill)
{
   if (%hint $= "")
      %control = new fbTextCtrl(%name) {
         profile = QvSmallValueProfile; position = %x SPC %y; extent = %w SPC $charColumnRow; text = "";
         textColor = "236 214 175 255";
      };
   else
      %control = new fbTextCtrl(%name) {
         profile = QvSmallValueProfile; position = %x SPC %y; extent = %w SPC $charColumnRow; text = "";
         textColor = "236 214 175 255"; class = "CharColumnHint";
      };
   %control.hintKind = %hint;
   %control.column = %column;
   %control.skill = %skill;
   %parent.add(%control);
   return %control;
}

function charColumnButton(%parent, %name, %x, %y, %text, %command)
{
   %control = new GuiButtonCtrl(%name) {
      profile = QvTinyButtonProfile; position = %x SPC %y; extent = "18" SPC $charColumnRow; text = %text;
      command = %command;
   };
   %parent.add(%control);
   return %control;
}

// The row names left of the columns, in the rows the columns use.
function charColumnLabels(%parent, %x, %top)
{
   %row = $charColumnRow;
   %y = %top + $charColumnValuesTop;
   charColumnText(%parent, "", QvSmallTextProfile, %x, %y, 120, %row, "Skill points");
   charColumnText(%parent, "", QvSmallTextProfile, %x, %y + %row, 120, %row, "Attack");
   charColumnText(%parent, "", QvSmallTextProfile, %x, %y + 2 * %row, 120, %row, "Defence");
   for (%i = 0; %i < 6; %i++)
      charColumnText(%parent, "", QvSmallTextProfile, %x, %y + (3 + %i) * %row, 120, %row,
                     getField($charColumnStatNames, %i));
   %y = %top + $charColumnSkillsTop;
   charColumnText(%parent, "", QvSmallTextProfile, %x, %y - %row - 2, 120, %row, "Skills");
   for (%j = 0; %j < 13; %j++)
      charColumnText(%parent, "", QvSmallTextProfile, %x, %y + %j * %row, 120, %row,
                     getField($charColumnSkillNames, %j));
}

// Column k of the screen whose controls start with the prefix, inside a
// container "<prefix>CharInfo<k>" that the code shows while the column has a
// character. With spending, every skill has a minus and a plus button.
function charColumn(%parent, %prefix, %k, %x, %y, %spending, %hintControl)
{
   %suffix = "_Char" @ %k;
   %column = new GuiControl(%prefix @ "CharInfo" @ %k) {
      profile = QvClearProfile; position = %x SPC %y; extent = ($charColumnWidth - 5) SPC 470; visible = false;
   };
   %parent.add(%column);
   %column.hintControl = %hintControl;
   %portrait = new GuiBitmapCtrl(%prefix @ "Portrait" @ %suffix) {
      profile = QvPortraitProfile; position = "0 0"; extent = "40 44"; bitmap = "";
   };
   %column.add(%portrait);
   charColumnText(%column, %prefix @ "name" @ %suffix, QvSmallTextProfile, 44, 0, 116, 20, "");
   %dismiss = new GuiButtonCtrl(%prefix @ "DismissBtn" @ %suffix) {
      profile = QvSmallButtonProfile; position = "44 22"; extent = "90 20"; text = "Dismiss";
   };
   %column.add(%dismiss);

   %row = $charColumnRow;
   %y = $charColumnValuesTop;
   charColumnValue(%column, %prefix @ "SP" @ %suffix, 0, %y, 40, "", %k, -1);
   charColumnValue(%column, %prefix @ "attack" @ %suffix, 0, %y + %row, 40, "attack", %k, -1);
   charColumnValue(%column, %prefix @ "defense" @ %suffix, 0, %y + 2 * %row, 40, "defense", %k, -1);
   for (%i = 0; %i < 6; %i++)
   {
      %stat = getWord($charColumnStats, %i);
      charColumnValue(%column, %prefix @ %stat @ %suffix, 0, %y + (3 + %i) * %row, 36, "", %k, -1);
      charColumnValue(%column, %prefix @ %stat @ "_effect" @ %suffix, 40, %y + (3 + %i) * %row, 50, "", %k, -1);
   }

   %y = $charColumnSkillsTop;
   charColumnText(%column, "", QvSmallValueProfile, 18, %y - %row - 2, 30, %row, "Level");
   charColumnText(%column, "", QvSmallValueProfile, 64, %y - %row - 2, 34, %row, "Cost");
   charColumnText(%column, "", QvSmallValueProfile, 100, %y - %row - 2, 56, %row, "Rating");
   for (%j = 0; %j < 13; %j++)
   {
      %top = %y + %j * %row;
      if (%spending)
      {
         charColumnButton(%column, %prefix @ "button_minus_" @ %j @ %suffix, 0, %top, "-",
                          "apmsCsLowerSkill(" @ %k @ ", " @ %j @ ");");
         charColumnButton(%column, %prefix @ "button_plus_" @ %j @ %suffix, 46, %top, "+",
                          "apmsCsRaiseSkill(" @ %k @ ", " @ %j @ ");");
      }
      charColumnValue(%column, %prefix @ "skill_" @ %j @ %suffix, 20, %top, 24, "skill", %k, %j);
      charColumnValue(%column, %prefix @ "skill_cost_" @ %j @ %suffix, 66, %top, 30, "", %k, %j);
      if (%j <= 10)
         charColumnValue(%column, %prefix @ "skill_rating_" @ %j @ %suffix, 100, %top, 56,
                         %j == 10 ? "critical" : "", %k, %j);
   }
   return %column;
}

// The breakdown of the hovered value, for the column's character, in the
// hint control of its screen; leaving the value empties the hint.
function CharColumnHint::onMouseEnter(%this)
{
   %hint = %this.getParent().hintControl;
   charColumnHintBeside(%this.getParent(), %this.column, %hint);
   switch$ (%this.hintKind)
   {
      case "attack":
         apmsShowAttackHint(%hint, -1, %this.column);
      case "defense":
         apmsShowDefenseHint(%hint, 0, %this.column);
      case "critical":
         apmsShowCsHint(%hint, %this.column);
      case "skill":
         apmsShowSkillHint(%hint, %this.column, %this.skill);
   }
}

function CharColumnHint::onMouseLeave(%this)
{
   %hint = %this.getParent().hintControl;
   if (isObject(%hint))
   {
      %hint.setText("");
      %hint.getParent().setVisible(false);
   }
}

// A breakdown runs to a dozen lines, more than fits below the columns: while
// one shows, its box covers the two columns on the other half of the screen
// from the one pointed at, as tall as a column.
function charColumnHintBeside(%column, %k, %hint)
{
   if (!isObject(%hint))
      return;
   %first = getWord(%column.getPosition(), 0) - %k * $charColumnWidth;
   %x = %k < $charColumnCount / 2 ? %first + $charColumnCount / 2 * $charColumnWidth : %first;
   %box = %hint.getParent();
   %box.resize(%x, getWord(%column.getPosition(), 1), $charColumnCount / 2 * $charColumnWidth - 5,
               getWord(%column.getExtent(), 1));
   // Drawn over the columns, which the screen adds after it.
   %box.getParent().pushToBack(%box);
   %box.setVisible(true);
}
