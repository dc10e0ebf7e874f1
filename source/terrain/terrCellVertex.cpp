/*
 * Builds the cell's vertex layout once, on the first call, and returns that same object
 * afterwards; the elements follow the struct's member order and fill its 32 bytes.
 */
#include "terrain/terrCellVertex.h"

const GFXVertexLayout* TerrainCellVertex::getLayout()
{
    static const GFXVertexLayout* sLayout = []
    {
        auto* layout = new GFXVertexLayout;
        layout->addElement(GFXSemantic::POSITION, GFXDeclType_Float3, 0);
        layout->addElement(GFXSemantic::NORMAL, GFXDeclType_Float3, 0);
        layout->addElement(String("TangentZ").intern(), GFXDeclType_Float, 0);
        layout->addElement(String("Empty").intern(), GFXDeclType_Float, 1);
        return layout;
    }();
    return sLayout;
}
