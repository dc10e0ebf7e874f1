-- The towers of Hanoi with disks as linked objects on three piles: 13
-- disks moved from the first pile to the second, 80 times over; a move
-- that would put a disk on a smaller one is refused. Prints the moves.
local piles
local moves = 0

local function pushDisk(disk, pile)
  local top = piles[pile]
  if top and disk.size >= top.size then error("cannot put a big disk on a smaller one") end
  disk.next = top
  piles[pile] = disk
end

local function popDiskFrom(pile)
  local top = piles[pile]
  if not top then error("attempting to remove a disk from an empty pile") end
  piles[pile] = top.next
  top.next = nil
  return top
end

local function moveTopDisk(from, to)
  pushDisk(popDiskFrom(from), to)
  moves = moves + 1
end

local function moveDisks(disks, from, to)
  if disks == 1 then
    moveTopDisk(from, to)
  else
    local other = 3 - from - to
    moveDisks(disks - 1, from, other)
    moveTopDisk(from, to)
    moveDisks(disks - 1, other, to)
  end
end

local function towers(disks)
  piles = {}
  for size = disks, 1, -1 do pushDisk({size = size}, 0) end
  moveDisks(disks, 0, 1)
end

local disks = tonumber(arg and arg[1]) or 13
for run = 1, 80 do towers(disks) end
print(string.format("%d", moves))
