// A shape constructor edits the fixture shape from its onLoad, writes the
// edits back into the shape's script and dumps the shape; loading the shape
// again replays the written onLoad and dumps the same shape.
singleton TSShapeConstructor(BoxDts)
{
   baseShape = "golden:/ts/box.dts";
};

function BoxDts::onLoad(%this)
{
   echo("onLoad: ", %this.getNodeCount(), " nodes, ", %this.getObjectCount(), " objects, ",
      %this.getSequenceCount(), " sequences");
   %this.addNode("Tip", "Hand", "0 0 1 0 0 1 0");
   %this.renameNode("Tip", "Point");
   %this.addNode("Spare", "");
   %this.removeNode("Spare");
   %this.renameObject("Glass", "Pane");
   %this.removeObject("Sorted");
   %this.setMeshMaterial("Box 64", "glass");
   %this.setBounds("-2 -2 -2 2 2 2");
   %this.addSequence("Walk", "WalkStart", 0, 1);
   %this.setSequenceCyclic("WalkStart", false);
   %this.setSequenceGroundSpeed("Wave", "1 0 0");
   %this.addTrigger("Walk", 1, 2);
   %this.addTrigger("Walk", 2, -2);
   %this.removeTrigger("Walk", 1, 2);
   %this.setSequencePriority("Walk", 4);
   %this.setSequenceBlend("Wave", true, "WalkStart", 0);
   %this.setMeshSize("Box 16", 8);
   %this.removeMesh("Box 32");
   echo("imposter: ", %this.addImposter(2, 4, 0, 0, 16, false, 0));
   echo("fitted: ", %this.addCollisionDetail(-2, "box", "bounds"));
   %this.writeChangeSet();
   echo("edited: ", %this.getNodeCount(), " nodes, ", %this.getObjectCount(), " objects, ",
      %this.getSequenceCount(), " sequences");
   %this.dumpShape();
}

function BoxDts::onUnload(%this)
{
   echo("onUnload");
}

new TSStatic(FirstBox) { shapeName = "golden:/ts/box.dts"; };
FirstBox.delete();

// The written script now holds the onLoad that replays the edits.
%file = new FileObject();
%file.openForRead("golden:/ts/box.cs");
while (!%file.isEOF())
   echo("box.cs| ", %file.readLine());
%file.close();
%file.delete();

new TSStatic(SecondBox) { shapeName = "golden:/ts/box.dts"; };
echo("replayed: ", BoxDts.getNodeCount(), " nodes, ", BoxDts.getObjectCount(), " objects, ",
   BoxDts.getSequenceCount(), " sequences");
BoxDts.dumpShape();
SecondBox.delete();
BoxDts.delete();
