-- The benchmarks game's binary-trees with a largest depth of 12: a stretch
-- tree, a long-lived tree, and at every second depth from 4 as many trees
-- made and walked as make up the same number of nodes; each walk counts
-- the tree's nodes.
local function bottomUpTree(depth)
  if depth > 0 then
    depth = depth - 1
    return {bottomUpTree(depth), bottomUpTree(depth)}
  end
  return {}
end

local function itemCheck(tree)
  if tree[1] then return 1 + itemCheck(tree[1]) + itemCheck(tree[2]) end
  return 1
end

local n = tonumber(arg and arg[1]) or 12
local minDepth = 4
local maxDepth = math.max(minDepth + 2, n)
local stretchDepth = maxDepth + 1
print(string.format("stretch tree of depth %d\t check: %d", stretchDepth,
                    itemCheck(bottomUpTree(stretchDepth))))
local longLived = bottomUpTree(maxDepth)
for depth = minDepth, maxDepth, 2 do
  local iterations = 2 ^ (maxDepth - depth + minDepth)
  local check = 0
  for i = 1, iterations do check = check + itemCheck(bottomUpTree(depth)) end
  print(string.format("%d\t trees of depth %d\t check: %d", iterations, depth, check))
end
print(string.format("long lived tree of depth %d\t check: %d", maxDepth, itemCheck(longLived)))
