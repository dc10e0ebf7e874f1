// A render pass and its bins as a script sets them up, and what the pass
// answers about them.
new RenderPassManager(DiffuseRenderPassManager);
%mesh = new RenderMeshMgr() { renderOrder = 0.5; };
%object = new RenderObjectMgr() { renderOrder = 0.2; };
%occlusion = new RenderOcclusionMgr() { renderOrder = 0.5; };
DiffuseRenderPassManager.addManager(%mesh);
DiffuseRenderPassManager.addManager(%object);
DiffuseRenderPassManager.addManager(%occlusion);
echo("count " @ DiffuseRenderPassManager.getManagerCount());
for (%i = 0; %i < DiffuseRenderPassManager.getManagerCount(); %i++)
{
   %bin = DiffuseRenderPassManager.getManager(%i);
   echo("bin " @ %i @ " " @ %bin.getClassName() @ " " @ %bin.getBinType() @ " " @ %bin.renderOrder);
}
echo("first mesh " @ (DiffuseRenderPassManager.getManager(1) == %mesh));
echo("below [" @ DiffuseRenderPassManager.getManager(-1) @ "]");
echo("beyond [" @ DiffuseRenderPassManager.getManager(3) @ "]");

%plain = new RenderBinManager();
echo("plain [" @ %plain.getBinType() @ "]");

// What is no bin changes nothing.
DiffuseRenderPassManager.addManager("NoSuchBin");
DiffuseRenderPassManager.addManager(DiffuseRenderPassManager);
DiffuseRenderPassManager.addManager("");
DiffuseRenderPassManager.removeManager("NoSuchBin");
echo("after bad adds " @ DiffuseRenderPassManager.getManagerCount());

// A removed bin leaves the pass; a deleted one too.
DiffuseRenderPassManager.removeManager(%object);
echo("after remove " @ DiffuseRenderPassManager.getManagerCount() @ " " @ DiffuseRenderPassManager.getManager(0).getClassName());
%occlusion.delete();
echo("after delete " @ DiffuseRenderPassManager.getManagerCount());

// An order that is no number still leaves a working list.
%odd = new RenderMeshMgr() { renderOrder = "nan"; };
DiffuseRenderPassManager.addManager(%odd);
echo("odd order " @ DiffuseRenderPassManager.getManagerCount());

// The forced-material bin reads back its material by id, "0" without.
new Material(ForcedMat);
%forced = new ForcedMaterialMeshMgr();
echo("forced none " @ %forced.material);
%forced.material = ForcedMat;
echo("forced set " @ (%forced.material == ForcedMat.getId()));
%forced.material = "NoSuchMaterial";
echo("forced unknown " @ %forced.material);
%forced.material = "";
echo("forced cleared " @ %forced.material);

$RenderOcclusionMgr::debugRender = "any text";
echo("debug " @ $RenderOcclusionMgr::debugRender);
$RenderOcclusionMgr::debugRender = true;
echo("debug on " @ $RenderOcclusionMgr::debugRender);
echo("done");
