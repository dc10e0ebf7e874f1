-- Takeuchi's function on linked lists: tail(x, y, z) of lists of 15, 10
-- and 6 elements, compared by walking them; 180 times over. Prints the
-- length of the list it gives.
local function makeList(length)
  if length == 0 then return nil end
  return {value = length, next = makeList(length - 1)}
end

local function isShorterThan(x, y)
  while y do
    if not x then return true end
    x = x.next
    y = y.next
  end
  return false
end

local function tail(x, y, z)
  if isShorterThan(y, x) then
    return tail(tail(x.next, y, z), tail(y.next, z, x), tail(z.next, x, y))
  end
  return z
end

local function length(list)
  local n = 0
  while list do
    n = n + 1
    list = list.next
  end
  return n
end

local longest = tonumber(arg and arg[1]) or 15
local result
for run = 1, 180 do
  result = length(tail(makeList(longest), makeList(math.floor(longest * 2 / 3)),
                       makeList(math.floor(longest * 2 / 5))))
end
print(string.format("%d", result))
