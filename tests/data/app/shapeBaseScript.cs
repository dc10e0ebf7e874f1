// A shape facing a box: a thread, a hidden mesh, a name, what it looks at
// and its model dump.
datablock ShapeBaseData(GoldenShapeData) { shapeFile = "./art/sample.dts"; };
%box = new TSStatic() { shapeName = "./art/sample.dts"; position = "0 6 0"; collisionType = "Bounds"; };
%shape = new ShapeBase() { dataBlock = GoldenShapeData; position = "0 0 0"; };
echo("play " @ %shape.playThread(0, "Wave"));
echo("play again " @ %shape.playThread(0, "Wave"));
echo("play missing " @ %shape.playThread(1, "NoSuchSequence"));
%shape.setMeshHidden("glass", true);
echo("targets " @ %shape.getTargetCount() @ " " @ %shape.getTargetName(0));
%shape.setShapeName("Golden Shape");
echo("name " @ %shape.getShapeName());
%look = %shape.getLookAtPoint(10);
echo("look " @ (getWord(%look, 0) == %box) @ " " @ getWords(%look, 1) @ "|");
echo("look near " @ %shape.getLookAtPoint(1) @ "|");
%shape.ModelDump();
%file = new FileObject();
%file.openForRead("Model.dump");
%lines = 0;
while (!%file.isEOF())
{
   %line = %file.readLine();
   if (strstr(%line, "Sequences:") >= 0 || strstr(%line, "Wave") >= 0)
      echo("dump" @ %line);
   %lines++;
}
%file.close();
echo("dump lines " @ %lines);
quit();
