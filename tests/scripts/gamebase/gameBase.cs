// Game objects from script: the datablock field and methods with their
// errors, the floor field, and a local connection the server's script refuses.
datablock GameBaseData(GoldenUnitData) { gameName = "Archer"; category = "Units"; };
%bare = new GameBase();
echo("no datablock: " @ %bare.getDataBlock());
%bare.delete();

%obj = new GameBase(GoldenUnit) { dataBlock = GoldenUnitData; };
echo("datablock: " @ %obj.getDataBlock().getName() @ " named " @ %obj.getDataBlock().gameName);
echo("set nope: " @ %obj.setDataBlock("nope"));
echo("set empty: " @ %obj.setDataBlock(""));
echo("set same: " @ %obj.setDataBlock(GoldenUnitData));
%obj.dataBlock = "nope";
%obj.dataBlock = "";
echo("kept: " @ %obj.dataBlock.getName());
%obj.gameFloor = "abc";
echo("floor from text: " @ %obj.gameFloor);
%obj.gameFloor = "2 floors";
echo("floor from digits: " @ %obj.gameFloor);
%obj.delete();

function GameConnection::onConnectRequest(%this, %address)
{
   echo("request from " @ %address);
   return "Gates shut for " @ %address;
}
function GameConnection::onConnectRequestRejected(%this, %reason)
{
   echo("rejected: " @ %reason);
}
%client = new GameConnection();
echo("connect: " @ %client.connectLocal());
%client.delete();
GoldenUnitData.delete();
echo("done");
