// Drawing the mesh bin.
#include "renderInstance/renderMeshMgr.h"

void RenderMeshMgr::render(SceneRenderState* state)
{
    // Taken first: a draw may add instances for the next render.
    std::vector<MeshRenderInst> elements;
    elements.swap(mElements);
    for (MeshRenderInst& inst : elements)
    {
        BaseMatInstance* material = getMaterial(inst.matInst);
        if (material && inst.draw)
            inst.draw(material, state);
    }
}
