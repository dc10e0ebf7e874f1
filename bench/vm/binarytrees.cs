// The benchmarks game's binary-trees with a largest depth of 12
// (binarytrees.lua): a stretch tree, a long-lived tree, and at every second
// depth from 4 as many trees made and walked as make up the same number of
// nodes; each walk counts the tree's nodes. The nodes are ScriptObjects,
// deleted once walked. The argument is the largest depth.
function bottomUpTree(%depth)
{
   if (%depth > 0)
   {
      %depth--;
      return new ScriptObject() { left = bottomUpTree(%depth); right = bottomUpTree(%depth); };
   }
   return new ScriptObject();
}

function itemCheck(%tree)
{
   if (%tree.left)
      return 1 + itemCheck(%tree.left) + itemCheck(%tree.right);
   return 1;
}

function deleteTree(%tree)
{
   if (%tree.left)
   {
      deleteTree(%tree.left);
      deleteTree(%tree.right);
   }
   %tree.delete();
}

// Walks the tree and deletes it: what it counted.
function checkAndDelete(%tree)
{
   %check = itemCheck(%tree);
   deleteTree(%tree);
   return %check;
}

function main(%n)
{
   %minDepth = 4;
   %maxDepth = getMax(%minDepth + 2, %n);
   %stretchDepth = %maxDepth + 1;
   %check = checkAndDelete(bottomUpTree(%stretchDepth));
   echo("stretch tree of depth " @ %stretchDepth @ "\t check: " @ %check);
   %longLived = bottomUpTree(%maxDepth);
   for (%depth = %minDepth; %depth <= %maxDepth; %depth += 2)
   {
      %iterations = 1 << (%maxDepth - %depth + %minDepth);
      %check = 0;
      for (%i = 1; %i <= %iterations; %i++)
         %check += checkAndDelete(bottomUpTree(%depth));
      echo(%iterations @ "\t trees of depth " @ %depth @ "\t check: " @ %check);
   }
   echo("long lived tree of depth " @ %maxDepth @ "\t check: " @ checkAndDelete(%longLived));
}

main($Game::argc > 2 ? $Game::argv2 : 12);
