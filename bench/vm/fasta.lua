-- The benchmarks game's fasta for n = 75,000: 2n characters of the ALU
-- sequence repeated, 3n drawn at random from the IUB codes' frequencies and
-- 5n from Homo sapiens', in lines of 60 made from single characters. Rather
-- than the lines themselves, prints each section's line count and last line
-- and how often the random sections drew a, c, g and t.
local ALU = "GGCCGGGCGCGGTGGCTCACGCCTGTAATCCCAGCACTTTGGGAGGCCGAGGCGGGCGGATCACCTGAGG" ..
            "TCAGGAGTTCGAGACCAGCCTGGCCAACATGGTGAAACCCCGTCTCTACTAAAAATACAAAAATTAGCCGG" ..
            "GCGTGGTGGCGCGCGCCTGTAATCCCAGCTACTCGGGAGGCTGAGGCAGGAGAATCGCTTGAACCCGGGAG" ..
            "GCGGAGGTTGCAGTGAGCCGAGATCGCGCCACTGCACTCCAGCCTGGGCGACAGAGCGAGACTCCGTCTCAAAAA"

local IUB = {
  {"a", 0.27}, {"c", 0.12}, {"g", 0.12}, {"t", 0.27}, {"B", 0.02}, {"D", 0.02}, {"H", 0.02},
  {"K", 0.02}, {"M", 0.02}, {"N", 0.02}, {"R", 0.02}, {"S", 0.02}, {"V", 0.02}, {"W", 0.02},
  {"Y", 0.02},
}
local HOMO_SAPIENS = {
  {"a", 0.3029549426680}, {"c", 0.1979883004921}, {"g", 0.1975473066391}, {"t", 0.3015094502008},
}
local LINE = 60

local last = 42
local function random(max)
  last = (last * 3877 + 29573) % 139968
  return max * last / 139968
end

local function repeatFasta(name, s, n)
  local s2 = s .. s
  local len = #s
  local pos, lines, line = 1, 0, ""
  while n > 0 do
    local m = n < LINE and n or LINE
    line = string.sub(s2, pos, pos + m - 1)
    pos = pos + m
    if pos > len then pos = pos - len end
    lines = lines + 1
    n = n - m
  end
  print(string.format("%s %d %s", name, lines, line))
end

local drawn = {0, 0, 0, 0}
local function randomFasta(name, table_, n)
  local cumulative, p = {}, 0
  for i = 1, #table_ do
    p = p + table_[i][2]
    cumulative[i] = p
  end
  local lines, line = 0, ""
  while n > 0 do
    local m = n < LINE and n or LINE
    local buffer = {}
    for c = 1, m do
      local r = random(1)
      local k = 1
      while k < #table_ and r >= cumulative[k] do k = k + 1 end
      buffer[c] = table_[k][1]
      if k <= 4 then drawn[k] = drawn[k] + 1 end
    end
    line = table.concat(buffer)
    lines = lines + 1
    n = n - m
  end
  print(string.format("%s %d %s", name, lines, line))
end

local n = tonumber(arg and arg[1]) or 75000
repeatFasta("ONE", ALU, 2 * n)
randomFasta("TWO", IUB, 3 * n)
randomFasta("THREE", HOMO_SAPIENS, 5 * n)
print(string.format("acgt %d %d %d %d", drawn[1], drawn[2], drawn[3], drawn[4]))
