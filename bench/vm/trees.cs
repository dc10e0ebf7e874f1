// Binary trees of ScriptObjects, 14 levels deep, made, counted and deleted,
// ten times over (trees.lua); prints the nodes counted. The argument is the
// depth.
function make(%depth)
{
   %node = new ScriptObject() { depth = %depth; };
   if (%depth > 0)
   {
      %node.left = make(%depth - 1);
      %node.right = make(%depth - 1);
   }
   return %node;
}

function count(%node)
{
   if (%node.left)
      return 1 + count(%node.left) + count(%node.right);
   return 1;
}

function free(%node)
{
   if (%node.left)
   {
      free(%node.left);
      free(%node.right);
   }
   %node.delete();
}

function main(%depth)
{
   %total = 0;
   for (%run = 1; %run <= 10; %run++)
   {
      %tree = make(%depth);
      %total += count(%tree);
      free(%tree);
   }
   echo(%total);
}

main($Game::argc > 2 ? $Game::argv2 : 14);
