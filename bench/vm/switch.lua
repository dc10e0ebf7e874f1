-- A choice among six cases (an if/elseif chain: Lua has no switch) made
-- 2,500,000 times on a pseudo-random number's remainder by six.
local n = tonumber(arg and arg[1]) or 2500000
local seed = 7
local a, b, c, d, e, f = 0, 0, 0, 0, 0, 0
for i = 1, n do
  seed = (seed * 1309 + 13849) % 65536
  local k = seed % 6
  if k == 0 then a = a + 1
  elseif k == 1 then b = b + 1
  elseif k == 2 then c = c + 2
  elseif k == 3 then d = (d + seed) % 1000
  elseif k == 4 then e = e + 1
  else f = f + 1
  end
end
print(string.format("%d %d %d %d %d %d", a, b, c, d, e, f))
