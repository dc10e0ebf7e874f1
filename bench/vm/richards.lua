-- Martin Richards' simulation of an operating system's task dispatcher:
-- an idle task, a worker, two handlers and two devices pass packets
-- through a scheduler, run three times with the idle task counting 10,000.
-- Prints the packets queued and the times a task was held (23246 and 9297).
local ID_IDLE, ID_WORKER, ID_HANDLER_A, ID_HANDLER_B, ID_DEVICE_A, ID_DEVICE_B = 1, 2, 3, 4, 5, 6
local KIND_DEVICE, KIND_WORK = 0, 1
local DATA_SIZE = 4
-- Lua 5.4's operators, or LuaJIT's bit library (LuaJIT cannot parse them).
local function operator(op)
  return bit and bit[op] or load("return function(a, b) return a " ..
                                 ({bxor = "~", band = "&", bor = "|"})[op] .. " b end")()
end
local bxor, band, bor = operator("bxor"), operator("band"), operator("bor")

-- A task's state: whether a packet waits, whether it is suspended or held.
local STATE_RUNNING, STATE_RUNNABLE, STATE_SUSPENDED, STATE_HELD = 0, 1, 2, 4
local STATE_SUSPENDED_RUNNABLE = STATE_SUSPENDED + STATE_RUNNABLE

local Packet = {}
Packet.__index = Packet

function Packet.new(link, id, kind)
  local a2 = {}
  for i = 1, DATA_SIZE do a2[i] = 0 end
  return setmetatable({link = link, id = id, kind = kind, a1 = 0, a2 = a2}, Packet)
end

-- Appends the packet to the end of a queue; the queue's new head.
function Packet:addTo(queue)
  self.link = nil
  if not queue then return self end
  local peek = queue
  while peek.link do peek = peek.link end
  peek.link = self
  return queue
end

local Tcb = {}
Tcb.__index = Tcb

function Tcb.new(link, id, priority, queue, task)
  local state = queue and STATE_SUSPENDED_RUNNABLE or STATE_SUSPENDED
  return setmetatable({link = link, id = id, priority = priority, queue = queue, task = task,
                       state = state}, Tcb)
end

-- The state's flags as bits: held 4, suspended 2, runnable 1.
function Tcb:setRunning() self.state = STATE_RUNNING end
function Tcb:markAsNotHeld() self.state = band(self.state, 7 - STATE_HELD) end
function Tcb:markAsHeld() self.state = bor(self.state, STATE_HELD) end
function Tcb:markAsSuspended() self.state = bor(self.state, STATE_SUSPENDED) end
function Tcb:markAsRunnable() self.state = bor(self.state, STATE_RUNNABLE) end
function Tcb:isHeldOrSuspended() return band(self.state, STATE_HELD) ~= 0 or self.state == STATE_SUSPENDED end

function Tcb:run()
  local packet
  if self.state == STATE_SUSPENDED_RUNNABLE then
    packet = self.queue
    self.queue = packet.link
    self.state = self.queue and STATE_RUNNABLE or STATE_RUNNING
  end
  return self.task:run(packet)
end

-- Adds a packet to the task's queue: the task that runs next.
function Tcb:checkPriorityAdd(task, packet)
  if not self.queue then
    self.queue = packet
    self:markAsRunnable()
    if self.priority > task.priority then return self end
  else
    self.queue = packet:addTo(self.queue)
  end
  return task
end

local Scheduler = {}
Scheduler.__index = Scheduler

function Scheduler.new()
  return setmetatable({queueCount = 0, holdCount = 0, blocks = {}, list = nil, currentTcb = nil,
                       currentId = nil}, Scheduler)
end

function Scheduler:addTask(id, priority, queue, task)
  self.currentTcb = Tcb.new(self.list, id, priority, queue, task)
  self.list = self.currentTcb
  self.blocks[id] = self.currentTcb
end

function Scheduler:schedule()
  self.currentTcb = self.list
  while self.currentTcb do
    if self.currentTcb:isHeldOrSuspended() then
      self.currentTcb = self.currentTcb.link
    else
      self.currentId = self.currentTcb.id
      self.currentTcb = self.currentTcb:run()
    end
  end
end

function Scheduler:release(id)
  local tcb = self.blocks[id]
  if not tcb then return tcb end
  tcb:markAsNotHeld()
  if tcb.priority > self.currentTcb.priority then return tcb end
  return self.currentTcb
end

function Scheduler:holdCurrent()
  self.holdCount = self.holdCount + 1
  self.currentTcb:markAsHeld()
  return self.currentTcb.link
end

function Scheduler:suspendCurrent()
  self.currentTcb:markAsSuspended()
  return self.currentTcb
end

function Scheduler:queue(packet)
  local t = self.blocks[packet.id]
  if not t then return t end
  self.queueCount = self.queueCount + 1
  packet.link = nil
  packet.id = self.currentId
  return t:checkPriorityAdd(self.currentTcb, packet)
end

local IdleTask = {}
IdleTask.__index = IdleTask

function IdleTask:run(packet)
  self.count = self.count - 1
  if self.count == 0 then return self.scheduler:holdCurrent() end
  if self.v1 % 2 == 0 then
    self.v1 = math.floor(self.v1 / 2)
    return self.scheduler:release(ID_DEVICE_A)
  end
  self.v1 = bxor(math.floor(self.v1 / 2), 0xD008)
  return self.scheduler:release(ID_DEVICE_B)
end

local DeviceTask = {}
DeviceTask.__index = DeviceTask

function DeviceTask:run(packet)
  if not packet then
    if not self.v1 then return self.scheduler:suspendCurrent() end
    local v = self.v1
    self.v1 = nil
    return self.scheduler:queue(v)
  end
  self.v1 = packet
  return self.scheduler:holdCurrent()
end

local WorkerTask = {}
WorkerTask.__index = WorkerTask

function WorkerTask:run(packet)
  if not packet then return self.scheduler:suspendCurrent() end
  if self.v1 == ID_HANDLER_A then self.v1 = ID_HANDLER_B else self.v1 = ID_HANDLER_A end
  packet.id = self.v1
  packet.a1 = 0
  for i = 1, DATA_SIZE do
    self.v2 = self.v2 + 1
    if self.v2 > 26 then self.v2 = 1 end
    packet.a2[i] = self.v2
  end
  return self.scheduler:queue(packet)
end

local HandlerTask = {}
HandlerTask.__index = HandlerTask

function HandlerTask:run(packet)
  if packet then
    if packet.kind == KIND_WORK then
      self.v1 = packet:addTo(self.v1)
    else
      self.v2 = packet:addTo(self.v2)
    end
  end
  if self.v1 then
    local count = self.v1.a1
    if count < DATA_SIZE then
      if self.v2 then
        local v = self.v2
        self.v2 = self.v2.link
        v.a1 = self.v1.a2[count + 1]
        self.v1.a1 = count + 1
        return self.scheduler:queue(v)
      end
    else
      local v = self.v1
      self.v1 = self.v1.link
      return self.scheduler:queue(v)
    end
  end
  return self.scheduler:suspendCurrent()
end

local function runRichards(count)
  local scheduler = Scheduler.new()
  scheduler:addTask(ID_IDLE, 0, nil, setmetatable({scheduler = scheduler, v1 = 1, count = count}, IdleTask))
  scheduler.currentTcb:setRunning()

  local queue = Packet.new(nil, ID_WORKER, KIND_WORK)
  queue = Packet.new(queue, ID_WORKER, KIND_WORK)
  scheduler:addTask(ID_WORKER, 1000, queue,
                    setmetatable({scheduler = scheduler, v1 = ID_HANDLER_A, v2 = 0}, WorkerTask))

  queue = Packet.new(nil, ID_DEVICE_A, KIND_DEVICE)
  queue = Packet.new(queue, ID_DEVICE_A, KIND_DEVICE)
  queue = Packet.new(queue, ID_DEVICE_A, KIND_DEVICE)
  scheduler:addTask(ID_HANDLER_A, 2000, queue, setmetatable({scheduler = scheduler}, HandlerTask))

  queue = Packet.new(nil, ID_DEVICE_B, KIND_DEVICE)
  queue = Packet.new(queue, ID_DEVICE_B, KIND_DEVICE)
  queue = Packet.new(queue, ID_DEVICE_B, KIND_DEVICE)
  scheduler:addTask(ID_HANDLER_B, 3000, queue, setmetatable({scheduler = scheduler}, HandlerTask))

  scheduler:addTask(ID_DEVICE_A, 4000, nil, setmetatable({scheduler = scheduler}, DeviceTask))
  scheduler:addTask(ID_DEVICE_B, 5000, nil, setmetatable({scheduler = scheduler}, DeviceTask))

  scheduler:schedule()
  return scheduler.queueCount, scheduler.holdCount
end

local count = tonumber(arg and arg[1]) or 10000
local queued, held
for run = 1, 3 do queued, held = runRichards(count) end
print(string.format("%d %d", queued, held))
