-- A heap sort of 50,000 pseudo-random numbers in one table, the heap kept
-- by calls of a sift-down function; twice with different numbers. Prints
-- whether both came out in order and a checksum of the sorted numbers.
local a = {}

local function siftDown(start, last)
  local root = start
  while root * 2 <= last do
    local child = root * 2
    if child < last and a[child] < a[child + 1] then child = child + 1 end
    if a[root] < a[child] then
      a[root], a[child] = a[child], a[root]
      root = child
    else
      return
    end
  end
end

local function heapsort(n)
  for start = math.floor(n / 2), 1, -1 do siftDown(start, n) end
  for last = n, 2, -1 do
    a[1], a[last] = a[last], a[1]
    siftDown(1, last - 1)
  end
end

local n = tonumber(arg and arg[1]) or 50000
local seed = 1
local sorted, check = 0, 0
for run = 1, 2 do
  for i = 1, n do
    seed = (seed * 1309 + 13849) % 65536
    a[i] = (seed * 13 + i) % 200000
  end
  heapsort(n)
  local inOrder = 1
  for i = 2, n do
    if a[i - 1] > a[i] then inOrder = 0 end
  end
  sorted = sorted + inOrder
  for i = 1, n, 101 do check = (check * 31 + a[i]) % 1000003 end
end
print(string.format("%d %d", sorted, check))
