-- Binary trees of objects, 14 levels deep, made, counted and let go, ten
-- times over; prints the nodes counted.
local function make(depth)
  local node = {depth = depth}
  if depth > 0 then
    node.left = make(depth - 1)
    node.right = make(depth - 1)
  end
  return node
end

local function count(node)
  if node.left then return 1 + count(node.left) + count(node.right) end
  return 1
end

local depth = tonumber(arg and arg[1]) or 14
local total = 0
for run = 1, 10 do
  local tree = make(depth)
  total = total + count(tree)
  tree = nil
end
print(string.format("%d", total))
