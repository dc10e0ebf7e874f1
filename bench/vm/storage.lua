-- A tree of tables seven levels deep, four children a node and leaves of
-- one to ten slots drawn from a small linear congruential generator, made
-- and counted 40 times over.
local seed
local count

local function nextRandom()
  seed = (seed * 1309 + 13849) % 65536
  return seed
end

local function buildTreeDepth(depth)
  count = count + 1
  if depth == 1 then
    local leaf = {}
    for i = 1, nextRandom() % 10 + 1 do leaf[i] = 0 end
    return leaf
  end
  local node = {}
  for i = 1, 4 do node[i] = buildTreeDepth(depth - 1) end
  return node
end

local depth = tonumber(arg and arg[1]) or 7
local total = 0
for run = 1, 40 do
  seed = 74755
  count = 0
  local tree = buildTreeDepth(depth)
  total = total + count
  tree = nil
end
print(string.format("%d %d", count, total))
