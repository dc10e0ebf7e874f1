// The trees a level plants in a Forest, and the surfaces of their shapes.
// A level plants them from its script with the forest's addItem, e.g.
//
//    %forest.addItem(FirTree, "10 20 0", "0 0 1 45", 1.2);
//
// and may save the planting file with saveDataFile. Seen from afar the fir
// turns into its imposter: pictures of it taken the first time the game
// loads it on a graphics device, kept beside the shape.

singleton Material(FirBarkMaterial)
{
   mapTo = "firBark";
   diffuseMap[0] = "art/shapes/trees/firBark";
};

singleton Material(FirNeedlesMaterial)
{
   mapTo = "firNeedles";
   diffuseMap[0] = "art/shapes/trees/firNeedles";
};

datablock TSForestItemData(FirTree)
{
   shapeFile = "art/shapes/trees/fir.dts";
   radius = 1.8;
   collidable = true;
};
