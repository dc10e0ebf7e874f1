-- The eight queens by backtracking, all 92 placements counted, 150 times
-- over: free rows and diagonals are kept in tables of flags.
local freeRows, freeMaxs, freeMins = {}, {}, {}

local function place(column, n)
  if column == n then return 1 end
  local count = 0
  for row = 0, n - 1 do
    if freeRows[row] and freeMaxs[column + row] and freeMins[column - row + n - 1] then
      freeRows[row], freeMaxs[column + row], freeMins[column - row + n - 1] = false, false, false
      count = count + place(column + 1, n)
      freeRows[row], freeMaxs[column + row], freeMins[column - row + n - 1] = true, true, true
    end
  end
  return count
end

local function queens(n)
  for i = 0, n - 1 do freeRows[i] = true end
  for i = 0, 2 * n - 2 do
    freeMaxs[i] = true
    freeMins[i] = true
  end
  return place(0, n)
end

local n = tonumber(arg and arg[1]) or 8
local solutions = 0
for run = 1, 150 do solutions = solutions + queens(n) end
print(string.format("%d", solutions))
