// A tree of ScriptObjects seven levels deep, four children a node and
// leaves of one to ten indexed fields drawn from a small linear
// congruential generator, made, counted and deleted 40 times over
// (storage.lua). The argument is the depth.
function nextRandom()
{
   $seed = ($seed * 1309 + 13849) % 65536;
   return $seed;
}

function buildTreeDepth(%depth)
{
   $count++;
   if (%depth == 1)
   {
      %leaf = new ScriptObject();
      %size = nextRandom() % 10 + 1;
      for (%i = 0; %i < %size; %i++)
         %leaf.slot[%i] = 0;
      return %leaf;
   }
   %node = new ScriptObject();
   for (%i = 0; %i < 4; %i++)
      %node.child[%i] = buildTreeDepth(%depth - 1);
   return %node;
}

function deleteTree(%node)
{
   for (%i = 0; %i < 4; %i++)
   {
      if (%node.child[%i])
         deleteTree(%node.child[%i]);
   }
   %node.delete();
}

function main(%depth)
{
   %total = 0;
   for (%run = 1; %run <= 40; %run++)
   {
      $seed = 74755;
      $count = 0;
      %tree = buildTreeDepth(%depth);
      %total += $count;
      deleteTree(%tree);
   }
   echo($count SPC %total);
}

main($Game::argc > 2 ? $Game::argv2 : 7);
