// Martin Richards' simulation of an operating system's task dispatcher
// (richards.lua): an idle task, a worker, two handlers and two devices pass
// packets through a scheduler, run three times with the idle task counting
// 10,000. Prints the packets queued and the times a task was held (23246
// and 9297). Tasks, their control blocks, packets and the scheduler are
// ScriptObjects with methods; each run's objects are kept in a group that
// is deleted with them. The argument is the idle task's count.
$idIdle = 0;
$idWorker = 1;
$idHandlerA = 2;
$idHandlerB = 3;
$idDeviceA = 4;
$idDeviceB = 5;
$kindDevice = 0;
$kindWork = 1;
$dataSize = 4;

// A task's state: whether a packet waits, whether it is suspended or held.
$stateRunning = 0;
$stateRunnable = 1;
$stateSuspended = 2;
$stateHeld = 4;
$stateSuspendedRunnable = $stateSuspended | $stateRunnable;

function newPacket(%link, %taskId, %kind)
{
   %packet = new ScriptObject()
   {
      class = "Packet";
      link = %link;
      taskId = %taskId;
      kind = %kind;
      a1 = 0;
      a2[0] = 0;
      a2[1] = 0;
      a2[2] = 0;
      a2[3] = 0;
   };
   $run.add(%packet);
   return %packet;
}

// Appends the packet to the end of a queue; the queue's new head.
function Packet::addTo(%this, %queue)
{
   %this.link = 0;
   if (!%queue)
      return %this;
   %peek = %queue;
   while (%peek.link)
      %peek = %peek.link;
   %peek.link = %this;
   return %queue;
}

function newTaskControlBlock(%link, %taskId, %priority, %queue, %task)
{
   %tcb = new ScriptObject()
   {
      class = "TaskControlBlock";
      link = %link;
      taskId = %taskId;
      priority = %priority;
      queue = %queue;
      task = %task;
      state = %queue ? $stateSuspendedRunnable : $stateSuspended;
   };
   $run.add(%tcb);
   return %tcb;
}

function TaskControlBlock::setRunning(%this) { %this.state = $stateRunning; }
function TaskControlBlock::markAsNotHeld(%this) { %this.state = %this.state & ~$stateHeld; }
function TaskControlBlock::markAsHeld(%this) { %this.state = %this.state | $stateHeld; }
function TaskControlBlock::markAsSuspended(%this) { %this.state = %this.state | $stateSuspended; }
function TaskControlBlock::markAsRunnable(%this) { %this.state = %this.state | $stateRunnable; }

function TaskControlBlock::isHeldOrSuspended(%this)
{
   return (%this.state & $stateHeld) != 0 || %this.state == $stateSuspended;
}

function TaskControlBlock::run(%this)
{
   %packet = 0;
   if (%this.state == $stateSuspendedRunnable)
   {
      %packet = %this.queue;
      %this.queue = %packet.link;
      %this.state = %this.queue ? $stateRunnable : $stateRunning;
   }
   return %this.task.run(%packet);
}

// Adds a packet to the task's queue: the task that runs next.
function TaskControlBlock::checkPriorityAdd(%this, %task, %packet)
{
   if (!%this.queue)
   {
      %this.queue = %packet;
      %this.markAsRunnable();
      if (%this.priority > %task.priority)
         return %this;
   }
   else
      %this.queue = %packet.addTo(%this.queue);
   return %task;
}

function Scheduler::addTask(%this, %taskId, %priority, %queue, %task)
{
   %this.currentTcb = newTaskControlBlock(%this.list, %taskId, %priority, %queue, %task);
   %this.list = %this.currentTcb;
   %this.blocks[%taskId] = %this.currentTcb;
}

function Scheduler::schedule(%this)
{
   %this.currentTcb = %this.list;
   while (%this.currentTcb)
   {
      if (%this.currentTcb.isHeldOrSuspended())
         %this.currentTcb = %this.currentTcb.link;
      else
      {
         %this.currentId = %this.currentTcb.taskId;
         %this.currentTcb = %this.currentTcb.run();
      }
   }
}

function Scheduler::release(%this, %taskId)
{
   %tcb = %this.blocks[%taskId];
   if (!%tcb)
      return %tcb;
   %tcb.markAsNotHeld();
   if (%tcb.priority > %this.currentTcb.priority)
      return %tcb;
   return %this.currentTcb;
}

function Scheduler::holdCurrent(%this)
{
   %this.holdCount++;
   %this.currentTcb.markAsHeld();
   return %this.currentTcb.link;
}

function Scheduler::suspendCurrent(%this)
{
   %this.currentTcb.markAsSuspended();
   return %this.currentTcb;
}

function Scheduler::queue(%this, %packet)
{
   %t = %this.blocks[%packet.taskId];
   if (!%t)
      return %t;
   %this.queueCount++;
   %packet.link = 0;
   %packet.taskId = %this.currentId;
   return %t.checkPriorityAdd(%this.currentTcb, %packet);
}

function IdleTask::run(%this, %packet)
{
   %this.count--;
   if (%this.count == 0)
      return %this.scheduler.holdCurrent();
   if ((%this.v1 & 1) == 0)
   {
      %this.v1 = %this.v1 >> 1;
      return %this.scheduler.release($idDeviceA);
   }
   %this.v1 = (%this.v1 >> 1) ^ 0xD008;
   return %this.scheduler.release($idDeviceB);
}

function DeviceTask::run(%this, %packet)
{
   if (!%packet)
   {
      if (!%this.v1)
         return %this.scheduler.suspendCurrent();
      %v = %this.v1;
      %this.v1 = 0;
      return %this.scheduler.queue(%v);
   }
   %this.v1 = %packet;
   return %this.scheduler.holdCurrent();
}

function WorkerTask::run(%this, %packet)
{
   if (!%packet)
      return %this.scheduler.suspendCurrent();
   if (%this.v1 == $idHandlerA)
      %this.v1 = $idHandlerB;
   else
      %this.v1 = $idHandlerA;
   %packet.taskId = %this.v1;
   %packet.a1 = 0;
   for (%i = 0; %i < $dataSize; %i++)
   {
      %this.v2++;
      if (%this.v2 > 26)
         %this.v2 = 1;
      %packet.a2[%i] = %this.v2;
   }
   return %this.scheduler.queue(%packet);
}

function HandlerTask::run(%this, %packet)
{
   if (%packet)
   {
      if (%packet.kind == $kindWork)
         %this.v1 = %packet.addTo(%this.v1);
      else
         %this.v2 = %packet.addTo(%this.v2);
   }
   if (%this.v1)
   {
      %count = %this.v1.a1;
      if (%count < $dataSize)
      {
         if (%this.v2)
         {
            %v = %this.v2;
            %this.v2 = %this.v2.link;
            %v.a1 = %this.v1.a2[%count];
            %this.v1.a1 = %count + 1;
            return %this.scheduler.queue(%v);
         }
      }
      else
      {
         %v = %this.v1;
         %this.v1 = %this.v1.link;
         return %this.scheduler.queue(%v);
      }
   }
   return %this.scheduler.suspendCurrent();
}

function newTask(%class, %scheduler)
{
   %task = new ScriptObject() { class = %class; scheduler = %scheduler; v1 = 0; v2 = 0; };
   $run.add(%task);
   return %task;
}

function runRichards(%count)
{
   $run = new SimGroup();
   %scheduler = new ScriptObject() { class = "Scheduler"; queueCount = 0; holdCount = 0; list = 0; };
   $run.add(%scheduler);

   %idle = newTask("IdleTask", %scheduler);
   %idle.v1 = 1;
   %idle.count = %count;
   %scheduler.addTask($idIdle, 0, 0, %idle);
   %scheduler.currentTcb.setRunning();

   %queue = newPacket(0, $idWorker, $kindWork);
   %queue = newPacket(%queue, $idWorker, $kindWork);
   %worker = newTask("WorkerTask", %scheduler);
   %worker.v1 = $idHandlerA;
   %scheduler.addTask($idWorker, 1000, %queue, %worker);

   %queue = newPacket(0, $idDeviceA, $kindDevice);
   %queue = newPacket(%queue, $idDeviceA, $kindDevice);
   %queue = newPacket(%queue, $idDeviceA, $kindDevice);
   %scheduler.addTask($idHandlerA, 2000, %queue, newTask("HandlerTask", %scheduler));

   %queue = newPacket(0, $idDeviceB, $kindDevice);
   %queue = newPacket(%queue, $idDeviceB, $kindDevice);
   %queue = newPacket(%queue, $idDeviceB, $kindDevice);
   %scheduler.addTask($idHandlerB, 3000, %queue, newTask("HandlerTask", %scheduler));

   %scheduler.addTask($idDeviceA, 4000, 0, newTask("DeviceTask", %scheduler));
   %scheduler.addTask($idDeviceB, 5000, 0, newTask("DeviceTask", %scheduler));

   %scheduler.schedule();
   $queued = %scheduler.queueCount;
   $held = %scheduler.holdCount;
   $run.delete();
}

%count = $Game::argc > 2 ? $Game::argv2 : 10000;
for (%run = 1; %run <= 3; %run++)
   runRichards(%count);
echo($queued SPC $held);
