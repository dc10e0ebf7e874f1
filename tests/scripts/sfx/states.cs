// Sound states from script: activation counts, a state that includes one
// state and excludes another, disabling and enabling, and the list of
// active states after each step.
function SFXState::onActivate(%this)
{
   echo("  on " @ %this.getName());
}
function SFXState::onDeactivate(%this)
{
   echo("  off " @ %this.getName());
}
function show(%step)
{
   echo(%step @ ": [" @ sfxGetActiveStates() @ "]");
}

datablock SFXState(GoldenCombat) {};
datablock SFXState(GoldenQuiet) {};
datablock SFXState(GoldenBattle)
{
   includedStates[0] = GoldenCombat;
   excludedStates[1] = GoldenQuiet;
};
show("start");

GoldenQuiet.activate();
show("quiet");

GoldenBattle.activate();
show("battle");
echo("quiet active " @ GoldenQuiet.isActive() @ " disabled " @ GoldenQuiet.isDisabled());

GoldenCombat.activate();
GoldenBattle.deactivate();
show("battle over, combat still held");

GoldenCombat.disable();
show("combat disabled");
GoldenCombat.activate();
show("activated while disabled");
GoldenCombat.enable();
show("combat enabled");

GoldenCombat.deactivate();
GoldenCombat.deactivate();
show("combat released");
GoldenCombat.deactivate();
GoldenQuiet.enable();
show("counts stay at zero");
