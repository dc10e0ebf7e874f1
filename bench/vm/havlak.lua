-- Havlak's loop finder on a control-flow graph built as in the loop
-- recognition benchmark: 2 trees of 10 nests of 10 base loops (a
-- diamond, a straight block and a second diamond, looping three ways),
-- found 20 times over. Numbers the blocks depth first (on a stack of its
-- own, as the graph is deep), sorts back edges from others, and folds each
-- loop's blocks into its header with union-find. Prints the loops found,
-- the deepest nesting and the blocks.
local UNVISITED = -1
local NONHEADER, REDUCIBLE, SELF, IRREDUCIBLE, DEAD = 1, 2, 3, 4, 5
local MAX_NON_BACK_PREDS = 32 * 1024

local blocks, blockCount = {}, 0

local function createNode(name)
  if not blocks[name] then
    blocks[name] = {name = name, inEdges = {}, outEdges = {}}
    blockCount = blockCount + 1
  end
  return blocks[name]
end

local function addEdge(from, to)
  local a, b = createNode(from), createNode(to)
  a.outEdges[#a.outEdges + 1] = b
  b.inEdges[#b.inEdges + 1] = a
end

local function buildDiamond(start)
  addEdge(start, start + 1)
  addEdge(start, start + 2)
  addEdge(start + 1, start + 3)
  addEdge(start + 2, start + 3)
  return start + 3
end

local function buildStraight(start, n)
  for i = 0, n - 1 do addEdge(start + i, start + i + 1) end
  return start + n
end

local function buildBaseLoop(from)
  local header = buildStraight(from, 1)
  local diamond1 = buildDiamond(header)
  local d11 = buildStraight(diamond1, 1)
  local diamond2 = buildDiamond(d11)
  local footer = buildStraight(diamond2, 1)
  addEdge(diamond2, d11)
  addEdge(diamond1, header)
  addEdge(footer, from)
  return buildStraight(footer, 1)
end

local function buildGraph(trees, nests, loops)
  createNode(0)
  buildBaseLoop(0)
  createNode(1)
  addEdge(0, 2)
  local n = 2
  for tree = 1, trees do
    createNode(n + 1)
    addEdge(2, n + 1)
    n = n + 1
    for nest = 1, nests do
      local top = n
      n = buildStraight(n, 1)
      for loop = 1, loops do n = buildBaseLoop(n) end
      local bottom = buildStraight(n, 1)
      addEdge(n, top)
      n = bottom
    end
    addEdge(n, 1)
  end
end

-- The union-find set's representative, every node on the way pointed at it.
local function findSet(node)
  local path, count = {}, 0
  local root = node
  while root ~= root.parent do
    if root.parent ~= root.parent.parent then
      count = count + 1
      path[count] = root
    end
    root = root.parent
  end
  for i = 1, count do path[i].parent = root.parent end
  return root
end

local function findLoops()
  local size = blockCount
  local number, last, nodes = {}, {}, {}
  local header, kind = {}, {}
  local backPreds, nonBackPreds, nonBackSet = {}, {}, {}
  for name in pairs(blocks) do number[name] = UNVISITED end
  for w = 0, size - 1 do
    nodes[w] = {}
    backPreds[w], nonBackPreds[w], nonBackSet[w] = {}, {}, {}
  end

  -- Depth-first numbering; last[w] is the highest number below w.
  local stackBlock, stackEdge, top, current = {blocks[0]}, {1}, 1, 0
  number[0] = 0
  nodes[0].parent, nodes[0].block, nodes[0].dfsNumber = nodes[0], blocks[0], 0
  while top > 0 do
    local block, k = stackBlock[top], stackEdge[top]
    if k <= #block.outEdges then
      stackEdge[top] = k + 1
      local target = block.outEdges[k]
      if number[target.name] == UNVISITED then
        current = current + 1
        number[target.name] = current
        local node = nodes[current]
        node.parent, node.block, node.dfsNumber = node, target, current
        top = top + 1
        stackBlock[top], stackEdge[top] = target, 1
      end
    else
      last[number[block.name]] = current
      top = top - 1
    end
  end

  -- Each block's predecessors: back edges from its descendants, others.
  for w = 0, size - 1 do
    header[w] = 0
    kind[w] = NONHEADER
    local block = nodes[w].block
    if not block then
      kind[w] = DEAD
    else
      for _, pred in ipairs(block.inEdges) do
        local v = number[pred.name]
        if v ~= UNVISITED then
          if w <= v and v <= last[w] then
            backPreds[w][#backPreds[w] + 1] = v
          elseif not nonBackSet[w][v] then
            nonBackSet[w][v] = true
            nonBackPreds[w][#nonBackPreds[w] + 1] = v
          end
        end
      end
    end
  end

  -- From the innermost header out, gather each loop's body.
  local loops, loopCount = {}, 0
  for w = size - 1, 0, -1 do
    local nodeW = nodes[w]
    if nodeW.block then
      local pool, inPool = {}, {}
      for _, v in ipairs(backPreds[w]) do
        if v ~= w then
          local set = findSet(nodes[v])
          if not inPool[set] then
            inPool[set] = true
            pool[#pool + 1] = set
          end
        else
          kind[w] = SELF
        end
      end
      if #pool > 0 then kind[w] = REDUCIBLE end
      local work, first = {}, 1
      for i = 1, #pool do work[i] = pool[i] end
      while first <= #work do
        local x = work[first]
        first = first + 1
        if #nonBackPreds[x.dfsNumber] > MAX_NON_BACK_PREDS then return 0 end
        for _, y in ipairs(nonBackPreds[x.dfsNumber]) do
          local ydash = findSet(nodes[y])
          if not (w <= ydash.dfsNumber and ydash.dfsNumber <= last[w]) then
            kind[w] = IRREDUCIBLE
            if not nonBackSet[w][ydash.dfsNumber] then
              nonBackSet[w][ydash.dfsNumber] = true
              nonBackPreds[w][#nonBackPreds[w] + 1] = ydash.dfsNumber
            end
          elseif ydash.dfsNumber ~= w and not inPool[ydash] then
            inPool[ydash] = true
            pool[#pool + 1] = ydash
            work[#work + 1] = ydash
          end
        end
      end
      if #pool > 0 or kind[w] == SELF then
        local loop = {header = nodeW.block, reducible = kind[w] ~= IRREDUCIBLE, blocks = 1}
        loopCount = loopCount + 1
        loops[loopCount] = loop
        nodeW.loop = loop
        for _, node in ipairs(pool) do
          header[node.dfsNumber] = w
          node.parent = nodeW
          if node.loop then
            node.loop.parent = loop
          else
            loop.blocks = loop.blocks + 1
          end
        end
      end
    end
  end

  -- The deepest nesting: a loop's depth is one more than its parent's.
  local deepest, inLoops = 0, 0
  for i = 1, loopCount do
    local depth, loop = 0, loops[i]
    while loop do
      depth = depth + 1
      loop = loop.parent
    end
    if depth > deepest then deepest = depth end
    inLoops = inLoops + loops[i].blocks
  end
  return loopCount, deepest, inLoops
end

local loops = tonumber(arg and arg[1]) or 10
buildGraph(2, 10, loops)
local found, deepest, inLoops
for run = 1, 20 do found, deepest, inLoops = findLoops() end
print(string.format("%d %d %d %d", found, deepest, inLoops, blockCount))
