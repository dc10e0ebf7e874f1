-- 60,000 pseudo-random numbers sorted by a recursive quicksort (the middle
-- element as pivot), three times over with different numbers; then a
-- check that each run is in order and a checksum of the sorted numbers.
local a = {}

local function quicksort(lo, hi)
  local i, j = lo, hi
  local pivot = a[math.floor((lo + hi) / 2)]
  while i <= j do
    while a[i] < pivot do i = i + 1 end
    while a[j] > pivot do j = j - 1 end
    if i <= j then
      a[i], a[j] = a[j], a[i]
      i = i + 1
      j = j - 1
    end
  end
  if lo < j then quicksort(lo, j) end
  if i < hi then quicksort(i, hi) end
end

local n = tonumber(arg and arg[1]) or 60000
local seed = 42
local sorted, check = 0, 0
for run = 1, 3 do
  for k = 1, n do
    seed = (seed * 1309 + 13849) % 65536
    a[k] = (seed * 7 + k) % 100000
  end
  quicksort(1, n)
  local inOrder = 1
  for k = 2, n do
    if a[k - 1] > a[k] then inOrder = 0 end
  end
  sorted = sorted + inOrder
  for k = 1, n, 97 do check = (check * 31 + a[k]) % 1000003 end
end
print(string.format("%d %d", sorted, check))
