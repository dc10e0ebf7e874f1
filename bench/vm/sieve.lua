-- The primes up to a million by the sieve of Eratosthenes in one table,
-- sieved four times over.
local function sieve(n)
  local flags = {}
  for i = 2, n do flags[i] = true end
  local i = 2
  while i * i <= n do
    if flags[i] then
      for j = i * i, n, i do flags[j] = false end
    end
    i = i + 1
  end
  local count = 0
  for i = 2, n do
    if flags[i] then count = count + 1 end
  end
  return count
end

local n = tonumber(arg and arg[1]) or 1000000
local count
for pass = 1, 4 do count = sieve(n) end
print(string.format("%d", count))
