// The bins that draw into their own textures, terrain cells and translucent
// surfaces, made and deleted by a script outside any render pass.
%texture = new RenderTexTargetBinManager();
%prePass = new RenderPrePassMgr();
%terrain = new RenderTerrainMgr();
%translucent = new RenderTranslucentMgr();
%bins = %texture SPC %prePass SPC %terrain SPC %translucent;
for (%i = 0; %i < getWordCount(%bins); %i++)
{
   %bin = getWord(%bins, %i);
   echo("made " @ %bin.getClassName() @ " " @ %bin.getBinType());
}
echo("cells " @ $TerrainBlock::cellsRendered);
echo("draw calls " @ $TerrainBlock::drawCalls);
echo("wireframe " @ $RenderTerrainMgr::renderWireframe);
%texture.delete();
%prePass.delete();
%terrain.delete();
%translucent.delete();
echo("deleted " @ isObject(%texture) @ isObject(%prePass) @ isObject(%terrain) @ isObject(%translucent));
echo("done");
