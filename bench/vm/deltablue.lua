-- DeltaBlue, the incremental one-way constraint solver: a chain of 100
-- variables bound by equalities is edited from its first end, and 100
-- values scaled by one offset and factor are edited from either side and
-- through the shared factor and offset; 25 times over. Strengths order the
-- constraints (0 required .. 6 weakest); each edit is planned, run and
-- checked. Prints the checks that held and the last projected value.
local REQUIRED, STRONG_PREFERRED, PREFERRED, STRONG_DEFAULT, NORMAL, WEAK_DEFAULT, WEAKEST =
  0, 1, 2, 3, 4, 5, 6
local NONE, FORWARD, BACKWARD = 0, 1, -1

local planner -- the current mark lives here
local checks = 0

local function check(ok)
  if not ok then error("a constraint did not hold") end
  checks = checks + 1
end

local function stronger(a, b) return a < b end
local function weaker(a, b) return a > b end
local function weakest(a, b) if a > b then return a end return b end

local function newVariable(label, value)
  return {label = label, value = value or 0, constraints = {}, determinedBy = nil, mark = 0,
          walkStrength = WEAKEST, stay = true}
end

local function removeConstraintOf(v, c)
  local list = v.constraints
  for i = #list, 1, -1 do
    if list[i] == c then table.remove(list, i) end
  end
  if v.determinedBy == c then v.determinedBy = nil end
end

-- Constraints: Unary (stay, edit) and Binary (equality, scale) share these.
local Constraint = {}
Constraint.__index = Constraint

local incrementalAdd, incrementalRemove, addPropagate

function Constraint:addConstraint()
  self:addToGraph()
  incrementalAdd(self)
end

-- Picks a way to satisfy the constraint; the constraint it overrode, if any.
function Constraint:satisfy(mark)
  self:chooseMethod(mark)
  if not self:isSatisfied() then
    if self.strength == REQUIRED then error("could not satisfy a required constraint") end
    return nil
  end
  self:markInputs(mark)
  local out = self:output()
  local overridden = out.determinedBy
  if overridden then overridden:markUnsatisfied() end
  out.determinedBy = self
  if not addPropagate(self, mark) then error("cycle encountered") end
  out.mark = mark
  return overridden
end

function Constraint:destroyConstraint()
  if self:isSatisfied() then
    incrementalRemove(self)
  else
    self:removeFromGraph()
  end
end

function Constraint:isInput() return false end

local Unary = setmetatable({}, Constraint)
Unary.__index = Unary

local function newUnary(class, v, strength)
  local c = setmetatable({output_ = v, strength = strength, satisfied = false}, class)
  c:addConstraint()
  return c
end

function Unary:addToGraph()
  local list = self.output_.constraints
  list[#list + 1] = self
  self.satisfied = false
end
function Unary:chooseMethod(mark)
  self.satisfied = self.output_.mark ~= mark and stronger(self.strength, self.output_.walkStrength)
end
function Unary:isSatisfied() return self.satisfied end
function Unary:markInputs(mark) end
function Unary:output() return self.output_ end
function Unary:recalculate()
  self.output_.walkStrength = self.strength
  self.output_.stay = not self:isInput()
  if self.output_.stay then self:execute() end
end
function Unary:markUnsatisfied() self.satisfied = false end
function Unary:inputsKnown(mark) return true end
function Unary:removeFromGraph()
  removeConstraintOf(self.output_, self)
  self.satisfied = false
end

local Stay = setmetatable({}, Unary)
Stay.__index = Stay
function Stay:execute() end

local Edit = setmetatable({}, Unary)
Edit.__index = Edit
function Edit:isInput() return true end
function Edit:execute() end

local Binary = setmetatable({}, Constraint)
Binary.__index = Binary

function Binary:addToGraph()
  local a, b = self.v1.constraints, self.v2.constraints
  a[#a + 1] = self
  b[#b + 1] = self
  self.direction = NONE
end
function Binary:chooseMethod(mark)
  local v1, v2 = self.v1, self.v2
  if v1.mark == mark then
    if v2.mark ~= mark and stronger(self.strength, v2.walkStrength) then
      self.direction = FORWARD
    else
      self.direction = NONE
    end
    return
  end
  if v2.mark == mark then
    if v1.mark ~= mark and stronger(self.strength, v1.walkStrength) then
      self.direction = BACKWARD
    else
      self.direction = NONE
    end
    return
  end
  if weaker(v1.walkStrength, v2.walkStrength) then
    if stronger(self.strength, v1.walkStrength) then
      self.direction = BACKWARD
    else
      self.direction = NONE
    end
  elseif stronger(self.strength, v2.walkStrength) then
    self.direction = FORWARD
  else
    self.direction = BACKWARD
  end
end
function Binary:isSatisfied() return self.direction ~= NONE end
function Binary:markInputs(mark) self:input().mark = mark end
function Binary:input() if self.direction == FORWARD then return self.v1 end return self.v2 end
function Binary:output() if self.direction == FORWARD then return self.v2 end return self.v1 end
function Binary:recalculate()
  local ihn, out = self:input(), self:output()
  out.walkStrength = weakest(self.strength, ihn.walkStrength)
  out.stay = ihn.stay
  if out.stay then self:execute() end
end
function Binary:markUnsatisfied() self.direction = NONE end
function Binary:inputsKnown(mark)
  local i = self:input()
  return i.mark == mark or i.stay or not i.determinedBy
end
function Binary:removeFromGraph()
  removeConstraintOf(self.v1, self)
  removeConstraintOf(self.v2, self)
  self.direction = NONE
end

local Equality = setmetatable({}, Binary)
Equality.__index = Equality
function Equality:execute() self:output().value = self:input().value end

local function newEquality(v1, v2, strength)
  local c = setmetatable({v1 = v1, v2 = v2, strength = strength, direction = NONE}, Equality)
  c:addConstraint()
  return c
end

local Scale = setmetatable({}, Binary)
Scale.__index = Scale

function Scale:addToGraph()
  Binary.addToGraph(self)
  local s, o = self.scale.constraints, self.offset.constraints
  s[#s + 1] = self
  o[#o + 1] = self
end
function Scale:removeFromGraph()
  Binary.removeFromGraph(self)
  removeConstraintOf(self.scale, self)
  removeConstraintOf(self.offset, self)
end
function Scale:markInputs(mark)
  Binary.markInputs(self, mark)
  self.scale.mark = mark
  self.offset.mark = mark
end
function Scale:execute()
  if self.direction == FORWARD then
    self.v2.value = self.v1.value * self.scale.value + self.offset.value
  else
    self.v1.value = (self.v2.value - self.offset.value) / self.scale.value
  end
end
function Scale:recalculate()
  local ihn, out = self:input(), self:output()
  out.walkStrength = weakest(self.strength, ihn.walkStrength)
  out.stay = ihn.stay and self.scale.stay and self.offset.stay
  if out.stay then self:execute() end
end

local function newScale(src, scale, offset, dest, strength)
  local c = setmetatable({v1 = src, v2 = dest, scale = scale, offset = offset, strength = strength,
                          direction = NONE}, Scale)
  c:addConstraint()
  return c
end

-- The planner.
local function newMark()
  planner.currentMark = planner.currentMark + 1
  return planner.currentMark
end

incrementalAdd = function(c)
  local mark = newMark()
  local overridden = c:satisfy(mark)
  while overridden do overridden = overridden:satisfy(mark) end
end

local function addConstraintsConsumingTo(v, list)
  local determining = v.determinedBy
  for _, c in ipairs(v.constraints) do
    if c ~= determining and c:isSatisfied() then list[#list + 1] = c end
  end
end

addPropagate = function(c, mark)
  local todo, first = {c}, 1
  while first <= #todo do
    local d = todo[first]
    first = first + 1
    if d:output().mark == mark then
      incrementalRemove(c)
      return false
    end
    d:recalculate()
    addConstraintsConsumingTo(d:output(), todo)
  end
  return true
end

local function removePropagateFrom(out)
  out.determinedBy = nil
  out.walkStrength = WEAKEST
  out.stay = true
  local unsatisfied, todo, first = {}, {out}, 1
  while first <= #todo do
    local v = todo[first]
    first = first + 1
    for _, c in ipairs(v.constraints) do
      if not c:isSatisfied() then unsatisfied[#unsatisfied + 1] = c end
    end
    local determining = v.determinedBy
    for _, nextC in ipairs(v.constraints) do
      if nextC ~= determining and nextC:isSatisfied() then
        nextC:recalculate()
        todo[#todo + 1] = nextC:output()
      end
    end
  end
  return unsatisfied
end

incrementalRemove = function(c)
  local out = c:output()
  c:markUnsatisfied()
  c:removeFromGraph()
  local unsatisfied = removePropagateFrom(out)
  for strength = REQUIRED, WEAKEST - 1 do
    for _, u in ipairs(unsatisfied) do
      if u.strength == strength then incrementalAdd(u) end
    end
  end
end

local function makePlan(sources)
  local mark = newMark()
  local plan, todo, first = {}, sources, 1
  while first <= #todo do
    local c = todo[first]
    first = first + 1
    if c:output().mark ~= mark and c:inputsKnown(mark) then
      plan[#plan + 1] = c
      c:output().mark = mark
      addConstraintsConsumingTo(c:output(), todo)
    end
  end
  return plan
end

local function extractPlanFromConstraints(constraints)
  local sources = {}
  for _, c in ipairs(constraints) do
    if c:isInput() and c:isSatisfied() then sources[#sources + 1] = c end
  end
  return makePlan(sources)
end

local function executePlan(plan)
  for _, c in ipairs(plan) do c:execute() end
end

local function chainTest(n)
  planner = {currentMark = 0}
  local prev, first, last
  for i = 0, n do
    local v = newVariable("v" .. i)
    if prev then newEquality(prev, v, REQUIRED) end
    if i == 0 then first = v end
    if i == n then last = v end
    prev = v
  end
  newUnary(Stay, last, STRONG_DEFAULT)
  local edit = newUnary(Edit, first, PREFERRED)
  local plan = extractPlanFromConstraints({edit})
  for i = 0, 99 do
    first.value = i
    executePlan(plan)
    check(last.value == i)
  end
end

local function change(v, newValue)
  local edit = newUnary(Edit, v, PREFERRED)
  local plan = extractPlanFromConstraints({edit})
  for i = 1, 10 do
    v.value = newValue
    executePlan(plan)
  end
  edit:destroyConstraint()
end

local function projectionTest(n)
  planner = {currentMark = 0}
  local scale = newVariable("scale", 10)
  local offset = newVariable("offset", 1000)
  local src, dst
  local dests = {}
  for i = 0, n - 1 do
    src = newVariable("src" .. i, i)
    dst = newVariable("dst" .. i, i)
    dests[i] = dst
    newUnary(Stay, src, NORMAL)
    newScale(src, scale, offset, dst, REQUIRED)
  end
  change(src, 17)
  check(dst.value == 1170)
  change(dst, 1050)
  check(src.value == 5)
  change(scale, 5)
  for i = 0, n - 2 do check(dests[i].value == i * 5 + 1000) end
  change(offset, 2000)
  for i = 0, n - 2 do check(dests[i].value == i * 5 + 2000) end
  return dests[n - 1].value
end

local n = tonumber(arg and arg[1]) or 100
local last
for run = 1, 25 do
  chainTest(n)
  last = projectionTest(n)
end
print(string.format("%d %d", checks, last))
