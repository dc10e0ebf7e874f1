-- The Takeuchi function, tak(24, 16, 8), by recursive calls, twice.
local function tak(x, y, z)
  if y >= x then return z end
  return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
end

local x = tonumber(arg and arg[1]) or 24
local result
for run = 1, 2 do result = tak(x, x * 2 / 3, x / 3) end
print(string.format("%d", result))
