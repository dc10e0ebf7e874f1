// The render pass the scene draws through: "DiffuseRenderPassManager" with
// its bins in drawing order. It is made before the light manager is
// chosen, since each light manager adds its own bins to it (the advanced
// one its pre-pass and light bins).

function initRenderManager()
{
   if (isObject(DiffuseRenderPassManager))
      return;
   new RenderPassManager(DiffuseRenderPassManager);

   // Effects bind to bins by these object names.
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(SkyBin) { binType = "Sky"; renderOrder = 0.1; processAddOrder = 0.1; });
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(BeginObjectBin) { binType = "Begin"; renderOrder = 0.2; processAddOrder = 0.2; });
   DiffuseRenderPassManager.addManager(new RenderTerrainMgr(TerrainBin) { renderOrder = 0.4; processAddOrder = 0.4; });
   DiffuseRenderPassManager.addManager(new RenderMeshMgr(MeshBin) { binType = "Mesh"; renderOrder = 0.5; processAddOrder = 0.5; });
   DiffuseRenderPassManager.addManager(new RenderImposterMgr(ImposterBin) { renderOrder = 0.56; processAddOrder = 0.56; });
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(ObjectBin) { binType = "Object"; renderOrder = 0.6; processAddOrder = 0.6; });
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(ShadowBin) { binType = "Shadow"; renderOrder = 0.7; processAddOrder = 0.7; });
   DiffuseRenderPassManager.addManager(new RenderMeshMgr(DecalRoadBin) { binType = "DecalRoad"; renderOrder = 0.8; processAddOrder = 0.8; });
   DiffuseRenderPassManager.addManager(new RenderMeshMgr(DecalBin) { binType = "Decal"; renderOrder = 0.81; processAddOrder = 0.81; });
   DiffuseRenderPassManager.addManager(new RenderOcclusionMgr(OccluderBin) { binType = "Occluder"; renderOrder = 0.9; processAddOrder = 0.9; });
   // Selected objects' meshes, drawn again into the target the selection
   // effect ("SelectionPostFx") reads; it works only while that effect is
   // enabled.
   DiffuseRenderPassManager.addManager(new RenderSelectionMgr(SelectionBin) { renderOrder = 1.0; processAddOrder = 1.0; });
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(WaterBin) { binType = "Water"; renderOrder = 1.2; processAddOrder = 1.2; });
   // Rain, lightning and ground cover draw here.
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(FoliageBin) { binType = "Foliage"; renderOrder = 1.3; processAddOrder = 1.3; });
   DiffuseRenderPassManager.addManager(new RenderParticleMgr(ParticleBin) { renderOrder = 1.35; processAddOrder = 1.35; });
   DiffuseRenderPassManager.addManager(new RenderTranslucentMgr(TranslucentBin) { renderOrder = 1.4; processAddOrder = 1.4; });
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(ObjTranslucentBin) { binType = "ObjectTranslucent"; renderOrder = 1.5; processAddOrder = 1.5; });
   DiffuseRenderPassManager.addManager(new RenderGlowMgr(GlowBin) { renderOrder = 1.6; processAddOrder = 1.6; });
   DiffuseRenderPassManager.addManager(new RenderObjectMgr(EditorBin) { binType = "Editor"; renderOrder = 1.7; processAddOrder = 1.7; });
}
