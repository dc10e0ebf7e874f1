-- All orderings of a six-element table by recursive swaps, counting the
-- calls (8,660 a time), 150 times over.
local v, count

local function swap(i, j)
  v[i], v[j] = v[j], v[i]
end

local function permute(n)
  count = count + 1
  if n ~= 0 then
    local n1 = n - 1
    permute(n1)
    for i = n1, 0, -1 do
      swap(n1, i)
      permute(n1)
      swap(n1, i)
    end
  end
end

local n = tonumber(arg and arg[1]) or 6
local total = 0
for run = 1, 150 do
  count = 0
  v = {}
  for i = 0, n - 1 do v[i] = 0 end
  permute(n)
  total = total + count
end
print(string.format("%d %d", count, total))
