// A game's status panel refreshed frame after frame (guicallback.lua):
// three controls per unit (a health bar, a name label and an action point
// counter), each updated by its class's callback that reads the unit's
// fields and sets the control's text, value, visibility, look and size;
// then the panel's fields are read back as a drawing pass would. Eight
// units change a little every frame; 10,000 frames. Units and controls
// are ScriptObjects, the controls' callbacks methods of their classes. The
// argument is the number of frames.
function HealthBar::onUpdate(%this, %unit)
{
   %this.value = %unit.hp / %unit.maxHp;
   %this.visible = %unit.hp > 0;
   if (%unit.hp * 4 < %unit.maxHp)
      %this.profile = "GuiRedBar";
   else if (%unit.hp * 2 < %unit.maxHp)
      %this.profile = "GuiYellowBar";
   else
      %this.profile = "GuiGreenBar";
   %this.extent = mFloor(200 * %unit.hp / %unit.maxHp) SPC 12;
   %this.text = %unit.hp @ " / " @ %unit.maxHp;
}

function NameLabel::onUpdate(%this, %unit)
{
   %this.text = %unit.label @ (%unit.selected ? " *" : "") @ " [" @ %unit.status @ "]";
   %this.visible = true;
   %this.profile = %unit.status $= "ok" ? "GuiTextWhite" : "GuiTextRed";
}

function ApCounter::onUpdate(%this, %unit)
{
   %this.text = "AP " @ %unit.ap @ "/" @ %unit.maxAp;
   %this.visible = %unit.ap > 0;
   %this.profile = %unit.ap == %unit.maxAp ? "GuiTextBold" : "GuiText";
}

function addControl(%class, %unit)
{
   %control = new ScriptObject() { class = %class; unit = %unit; text = ""; };
   $panel.add(%control);
   $control[$controlCount] = %control;
   $controlCount++;
}

function main(%frames)
{
   $status[0] = "ok";
   $status[1] = "poisoned";
   $status[2] = "stunned";
   $panel = new SimGroup();
   $controlCount = 0;
   for (%i = 1; %i <= 8; %i++)
   {
      %unit = new ScriptObject()
      {
         label = "Unit" @ %i;
         hp = 40 + %i * 5;
         maxHp = 50 + %i * 10;
         ap = %i % 5;
         maxAp = 6;
         status = "ok";
         selected = %i == 1;
      };
      $panel.add(%unit);
      %units[%i] = %unit;
      addControl("HealthBar", %unit);
      addControl("NameLabel", %unit);
      addControl("ApCounter", %unit);
   }

   %check = 0;
   for (%frame = 1; %frame <= %frames; %frame++)
   {
      for (%i = 1; %i <= 8; %i++)
      {
         %unit = %units[%i];
         %unit.hp = (%unit.hp + 7 * %frame + %i) % (%unit.maxHp + 1);
         %unit.ap = (%unit.ap + 1) % (%unit.maxAp + 1);
         %unit.status = $status[(%frame + %i) % 7 % 3];
         %unit.selected = %frame % 8 + 1 == %i;
      }
      for (%k = 0; %k < $controlCount; %k++)
      {
         %control = $control[%k];
         %control.onUpdate(%control.unit);
      }
      for (%k = 0; %k < $controlCount; %k++)
      {
         %control = $control[%k];
         %check = (%check * 31 + strlen(%control.text) + %control.visible + strlen(%control.profile)) %
                  1000003;
      }
   }
   echo(%check SPC $control[0].text @ " | " @ $control[0].extent @ " | " @ $control[1].text @ " | " @
        $control[2].text);
   $panel.delete();
}

main($Game::argc > 2 ? $Game::argv2 : 10000);
