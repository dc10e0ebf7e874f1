// DeltaBlue, the incremental one-way constraint solver (deltablue.lua): a
// chain of 100 variables bound by equalities is edited from its first end,
// and 100 values scaled by one offset and factor are edited from either
// side and through the shared factor and offset; 25 times over. Strengths
// order the constraints (0 required .. 6 weakest); each edit is planned,
// run and checked. Prints the checks that held and the last projected
// value. Variables and constraints are ScriptObjects with methods (a
// constraint's class under UnaryConstraint or BinaryConstraint; what all
// constraints share are plain functions), lists are ArrayObjects; each
// test's objects are kept in a group deleted with them. The argument is
// the number of variables.
$required = 0;
$strongPreferred = 1;
$preferred = 2;
$strongDefault = 3;
$normal = 4;
$weakDefault = 5;
$weakest = 6;
$none = 0;
$forward = 1;
$backward = -1;

function check(%ok)
{
   // A failed check prints its error line: the output is wrong.
   if (!%ok)
      error("a constraint did not hold");
   else
      $checks++;
}

function newVariable(%label, %value)
{
   %v = new ScriptObject()
   {
      class = "Variable";
      label = %label;
      value = %value + 0;
      constraints = new ArrayObject();
      determinedBy = 0;
      mark = 0;
      walkStrength = $weakest;
      stay = true;
   };
   $made.add(%v.constraints);
   $made.add(%v);
   return %v;
}

function removeConstraintOf(%v, %c)
{
   %list = %v.constraints;
   for (%i = %list.count() - 1; %i >= 0; %i--)
   {
      if (%list.getKey(%i) == %c)
         %list.erase(%i);
   }
   if (%v.determinedBy == %c)
      %v.determinedBy = 0;
}

// What every constraint does, whatever its class.
function addConstraint(%c)
{
   %c.addToGraph();
   incrementalAdd(%c);
}

// Picks a way to satisfy the constraint; the constraint it overrode, if any.
function satisfy(%c, %mark)
{
   %c.chooseMethod(%mark);
   if (!%c.isSatisfied())
   {
      if (%c.strength == $required)
         error("could not satisfy a required constraint");
      return 0;
   }
   %c.markInputs(%mark);
   %out = %c.output();
   %overridden = %out.determinedBy;
   if (%overridden)
      %overridden.markUnsatisfied();
   %out.determinedBy = %c;
   if (!addPropagate(%c, %mark))
      error("cycle encountered");
   %out.mark = %mark;
   return %overridden;
}

function destroyConstraint(%c)
{
   if (%c.isSatisfied())
      incrementalRemove(%c);
   else
      %c.removeFromGraph();
}

function newUnary(%class, %v, %strength)
{
   %c = new ScriptObject()
   {
      class = %class;
      superClass = "UnaryConstraint";
      myOutput = %v;
      strength = %strength;
      satisfied = false;
   };
   $made.add(%c);
   addConstraint(%c);
   return %c;
}

function UnaryConstraint::addToGraph(%this)
{
   %this.myOutput.constraints.push_back(%this);
   %this.satisfied = false;
}

function UnaryConstraint::chooseMethod(%this, %mark)
{
   %this.satisfied = %this.myOutput.mark != %mark && %this.strength < %this.myOutput.walkStrength;
}

function UnaryConstraint::isSatisfied(%this) { return %this.satisfied; }
function UnaryConstraint::markInputs(%this, %mark) { }
function UnaryConstraint::output(%this) { return %this.myOutput; }
function UnaryConstraint::isInput(%this) { return false; }
function UnaryConstraint::execute(%this) { }

function UnaryConstraint::recalculate(%this)
{
   %out = %this.myOutput;
   %out.walkStrength = %this.strength;
   %out.stay = !%this.isInput();
   if (%out.stay)
      %this.execute();
}

function UnaryConstraint::markUnsatisfied(%this) { %this.satisfied = false; }
function UnaryConstraint::inputsKnown(%this, %mark) { return true; }

function UnaryConstraint::removeFromGraph(%this)
{
   removeConstraintOf(%this.myOutput, %this);
   %this.satisfied = false;
}

function EditConstraint::isInput(%this) { return true; }

function BinaryConstraint::addToGraph(%this)
{
   %this.v1.constraints.push_back(%this);
   %this.v2.constraints.push_back(%this);
   %this.direction = $none;
}

function BinaryConstraint::chooseMethod(%this, %mark)
{
   %v1 = %this.v1;
   %v2 = %this.v2;
   if (%v1.mark == %mark)
   {
      if (%v2.mark != %mark && %this.strength < %v2.walkStrength)
         %this.direction = $forward;
      else
         %this.direction = $none;
      return;
   }
   if (%v2.mark == %mark)
   {
      if (%v1.mark != %mark && %this.strength < %v1.walkStrength)
         %this.direction = $backward;
      else
         %this.direction = $none;
      return;
   }
   if (%v1.walkStrength > %v2.walkStrength)
   {
      if (%this.strength < %v1.walkStrength)
         %this.direction = $backward;
      else
         %this.direction = $none;
   }
   else
   {
      if (%this.strength < %v2.walkStrength)
         %this.direction = $forward;
      else
         %this.direction = $backward;
   }
}

function BinaryConstraint::isSatisfied(%this) { return %this.direction != $none; }
function BinaryConstraint::markInputs(%this, %mark) { %this.input().mark = %mark; }
function BinaryConstraint::isInput(%this) { return false; }

function BinaryConstraint::input(%this)
{
   return %this.direction == $forward ? %this.v1 : %this.v2;
}

function BinaryConstraint::output(%this)
{
   return %this.direction == $forward ? %this.v2 : %this.v1;
}

function BinaryConstraint::recalculate(%this)
{
   %ihn = %this.input();
   %out = %this.output();
   %out.walkStrength = getMax(%this.strength, %ihn.walkStrength);
   %out.stay = %ihn.stay;
   if (%out.stay)
      %this.execute();
}

function BinaryConstraint::markUnsatisfied(%this) { %this.direction = $none; }

function BinaryConstraint::inputsKnown(%this, %mark)
{
   %i = %this.input();
   return %i.mark == %mark || %i.stay || !%i.determinedBy;
}

function BinaryConstraint::removeFromGraph(%this)
{
   removeConstraintOf(%this.v1, %this);
   removeConstraintOf(%this.v2, %this);
   %this.direction = $none;
}

function newEquality(%v1, %v2, %strength)
{
   %c = new ScriptObject()
   {
      class = "EqualityConstraint";
      superClass = "BinaryConstraint";
      v1 = %v1;
      v2 = %v2;
      strength = %strength;
      direction = $none;
   };
   $made.add(%c);
   addConstraint(%c);
   return %c;
}

function EqualityConstraint::execute(%this)
{
   %this.output().value = %this.input().value;
}

function newScale(%src, %scale, %offset, %dest, %strength)
{
   %c = new ScriptObject()
   {
      class = "ScaleConstraint";
      superClass = "BinaryConstraint";
      v1 = %src;
      v2 = %dest;
      scale = %scale;
      offset = %offset;
      strength = %strength;
      direction = $none;
   };
   $made.add(%c);
   addConstraint(%c);
   return %c;
}

function ScaleConstraint::addToGraph(%this)
{
   Parent::addToGraph(%this);
   %this.scale.constraints.push_back(%this);
   %this.offset.constraints.push_back(%this);
}

function ScaleConstraint::removeFromGraph(%this)
{
   Parent::removeFromGraph(%this);
   removeConstraintOf(%this.scale, %this);
   removeConstraintOf(%this.offset, %this);
}

function ScaleConstraint::markInputs(%this, %mark)
{
   Parent::markInputs(%this, %mark);
   %this.scale.mark = %mark;
   %this.offset.mark = %mark;
}

function ScaleConstraint::execute(%this)
{
   if (%this.direction == $forward)
      %this.v2.value = %this.v1.value * %this.scale.value + %this.offset.value;
   else
      %this.v1.value = (%this.v2.value - %this.offset.value) / %this.scale.value;
}

function ScaleConstraint::recalculate(%this)
{
   %ihn = %this.input();
   %out = %this.output();
   %out.walkStrength = getMax(%this.strength, %ihn.walkStrength);
   %out.stay = %ihn.stay && %this.scale.stay && %this.offset.stay;
   if (%out.stay)
      %this.execute();
}

// The planner.
function newMark()
{
   $currentMark++;
   return $currentMark;
}

function incrementalAdd(%c)
{
   %mark = newMark();
   %overridden = satisfy(%c, %mark);
   while (%overridden)
      %overridden = satisfy(%overridden, %mark);
}

function addConstraintsConsumingTo(%v, %list)
{
   %determining = %v.determinedBy;
   %constraints = %v.constraints;
   %count = %constraints.count();
   for (%i = 0; %i < %count; %i++)
   {
      %c = %constraints.getKey(%i);
      if (%c != %determining && %c.isSatisfied())
         %list.push_back(%c);
   }
}

function addPropagate(%c, %mark)
{
   %todo = new ArrayObject();
   %todo.push_back(%c);
   for (%first = 0; %first < %todo.count(); %first++)
   {
      %d = %todo.getKey(%first);
      if (%d.output().mark == %mark)
      {
         %todo.delete();
         incrementalRemove(%c);
         return false;
      }
      %d.recalculate();
      addConstraintsConsumingTo(%d.output(), %todo);
   }
   %todo.delete();
   return true;
}

// The constraints left unsatisfied, in a new ArrayObject.
function removePropagateFrom(%out)
{
   %out.determinedBy = 0;
   %out.walkStrength = $weakest;
   %out.stay = true;
   %unsatisfied = new ArrayObject();
   %todo = new ArrayObject();
   %todo.push_back(%out);
   for (%first = 0; %first < %todo.count(); %first++)
   {
      %v = %todo.getKey(%first);
      %constraints = %v.constraints;
      for (%i = 0; %i < %constraints.count(); %i++)
      {
         %c = %constraints.getKey(%i);
         if (!%c.isSatisfied())
            %unsatisfied.push_back(%c);
      }
      %determining = %v.determinedBy;
      for (%i = 0; %i < %constraints.count(); %i++)
      {
         %next = %constraints.getKey(%i);
         if (%next != %determining && %next.isSatisfied())
         {
            %next.recalculate();
            %todo.push_back(%next.output());
         }
      }
   }
   %todo.delete();
   return %unsatisfied;
}

function incrementalRemove(%c)
{
   %out = %c.output();
   %c.markUnsatisfied();
   %c.removeFromGraph();
   %unsatisfied = removePropagateFrom(%out);
   for (%strength = $required; %strength < $weakest; %strength++)
   {
      for (%i = 0; %i < %unsatisfied.count(); %i++)
      {
         %u = %unsatisfied.getKey(%i);
         if (%u.strength == %strength)
            incrementalAdd(%u);
      }
   }
   %unsatisfied.delete();
}

// The plan of the constraints that follow from the sources, in order.
function makePlan(%sources)
{
   %mark = newMark();
   %plan = new ArrayObject();
   %todo = %sources;
   for (%first = 0; %first < %todo.count(); %first++)
   {
      %c = %todo.getKey(%first);
      if (%c.output().mark != %mark && %c.inputsKnown(%mark))
      {
         %plan.push_back(%c);
         %c.output().mark = %mark;
         addConstraintsConsumingTo(%c.output(), %todo);
      }
   }
   return %plan;
}

function extractPlanFromConstraint(%c)
{
   %sources = new ArrayObject();
   if (%c.isInput() && %c.isSatisfied())
      %sources.push_back(%c);
   %plan = makePlan(%sources);
   %sources.delete();
   return %plan;
}

function executePlan(%plan)
{
   %count = %plan.count();
   for (%i = 0; %i < %count; %i++)
      %plan.getKey(%i).execute();
}

function chainTest(%n)
{
   $made = new SimGroup();
   $currentMark = 0;
   %prev = 0;
   for (%i = 0; %i <= %n; %i++)
   {
      %v = newVariable("v" @ %i);
      if (%prev)
         newEquality(%prev, %v, $required);
      if (%i == 0)
         %first = %v;
      if (%i == %n)
         %last = %v;
      %prev = %v;
   }
   newUnary("StayConstraint", %last, $strongDefault);
   %edit = newUnary("EditConstraint", %first, $preferred);
   %plan = extractPlanFromConstraint(%edit);
   for (%i = 0; %i < 100; %i++)
   {
      %first.value = %i;
      executePlan(%plan);
      check(%last.value == %i);
   }
   %plan.delete();
   $made.delete();
}

function change(%v, %newValue)
{
   %edit = newUnary("EditConstraint", %v, $preferred);
   %plan = extractPlanFromConstraint(%edit);
   for (%i = 0; %i < 10; %i++)
   {
      %v.value = %newValue;
      executePlan(%plan);
   }
   %plan.delete();
   destroyConstraint(%edit);
}

function projectionTest(%n)
{
   $made = new SimGroup();
   $currentMark = 0;
   %scale = newVariable("scale", 10);
   %offset = newVariable("offset", 1000);
   for (%i = 0; %i < %n; %i++)
   {
      %src = newVariable("src" @ %i, %i);
      %dst = newVariable("dst" @ %i, %i);
      %dests[%i] = %dst;
      newUnary("StayConstraint", %src, $normal);
      newScale(%src, %scale, %offset, %dst, $required);
   }
   change(%src, 17);
   check(%dst.value == 1170);
   change(%dst, 1050);
   check(%src.value == 5);
   change(%scale, 5);
   for (%i = 0; %i < %n - 1; %i++)
      check(%dests[%i].value == %i * 5 + 1000);
   change(%offset, 2000);
   for (%i = 0; %i < %n - 1; %i++)
      check(%dests[%i].value == %i * 5 + 2000);
   %result = %dests[%n - 1].value;
   $made.delete();
   return %result;
}

function main(%n)
{
   $checks = 0;
   for (%run = 1; %run <= 25; %run++)
   {
      chainTest(%n);
      %last = projectionTest(%n);
   }
   echo($checks SPC %last);
}

main($Game::argc > 2 ? $Game::argv2 : 100);
