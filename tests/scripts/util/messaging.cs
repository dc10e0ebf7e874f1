// A script listener and an event manager on named queues: what each
// callback receives, and where delivery stops.
function GoldenInbox::onAddToQueue(%this, %queue)
{
   echo("inbox joined ", %queue);
}
function GoldenInbox::onMessageReceived(%this, %queue, %event, %data)
{
   echo("inbox got ", %event, " [", %data, "] on ", %queue);
   return %event !$= "stop";
}
function GoldenInbox::onMessageObjectReceived(%this, %queue, %msg)
{
   echo("inbox got a ", %msg.getType(), " carrying ", %msg.payload);
   return true;
}
function GoldenInbox::onRemoveFromQueue(%this, %queue)
{
   echo("inbox left ", %queue);
}

%inbox = new ScriptMsgListener(GoldenInboxObject) { class = GoldenInbox; };
echo("registered ", registerMessageListener("GoldenMail", %inbox));
echo("again ", registerMessageListener("GoldenMail", %inbox));
echo("delivered ", dispatchMessage("GoldenMail", "hello", "1 2 3"));
echo("delivered ", dispatchMessage("GoldenMail", "stop"));
%note = new Message() { class = GoldenNote; payload = "a note"; };
echo("object delivered ", dispatchMessageObject("GoldenMail", %note));
echo("no object ", dispatchMessageObject());
%note.delete();

function GoldenWatcher::onDoorOpened(%this, %data)
{
   echo("watcher saw the door open: ", %data);
}
function GoldenWatcher::onAlarm(%this, %data)
{
   echo("watcher alarm: ", %data);
}
%events = new EventManager() { queue = "GoldenEvents"; };
%events.registerEvent("DoorOpened");
%events.registerEvent("Alarm");
echo("twice ", %events.registerEvent("doorOpened"));
%watcher = new ScriptMsgListener() { class = GoldenWatcher; };
%events.subscribe(%watcher, "DoorOpened");
%events.subscribe(%watcher, "Alarm", "onAlarm");
echo("posted ", %events.postEvent("DoorOpened", "north gate"));
echo("posted ", %events.postEvent("Alarm", "fire"));
%events.dumpSubscribers();
%events.removeAll(%watcher);
echo("posted after removal ", %events.postEvent("DoorOpened", "south gate"));
%events.delete();
%watcher.delete();
unregisterMessageQueue("GoldenMail");
%inbox.delete();
echo("queues left ", isQueueRegistered("GoldenMail"), isQueueRegistered("GoldenEvents"));
