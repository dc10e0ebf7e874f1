// Map teleporters: what the level designer sees of them.
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapObjectDrawing.h"
#include "krn_common/mapTeleporter.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

void MapTeleporter::prepareRender(SceneRenderState* state)
{
    // The delegate is bound to this object, and the drawing itself happens when the pass calls it.
    MapObjectDrawing::submitEditorDrawing(state,
                                          RenderDelegate::fromMethod<&MapTeleporter::renderEditorDisplay>(this));
}

void MapTeleporter::renderEditorDisplay(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // A pass that brings its own material is left out, since the marks are drawn with their own
    // state block.
    if (overrideMaterial || !device)
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    const GFXStateBlockSpec spec = MapObjectDrawing::translucentSpec();
    const Point3F position = getPosition();
    if (gGameMap)
    {
        // Entries rise from a corner of their tile, arrivals come down onto
        // the opposite corner, each joined to the teleporter by a cone.
        struct Marks
        {
            const std::vector<TilePos>& tiles;
            Point3F offset;
            float rise;
            ColorI color;
        };
        // Both arrows span the same heights in opposite directions: an entry's runs from 0.1 up to
        // 1.1 above the tile, a destination's from 1.1 down to 0.1.
        const Marks marks[] = {{mSources, Point3F(0.25f, 0.25f, 0.1f), 1.0f, ColorI(226, 160, 20, 100)},
                               {mDestinations, Point3F(-0.25f, -0.25f, 1.1f), -1.0f, ColorI(57, 221, 13, 100)}};
        for (const Marks& mark : marks)
            for (const TilePos& tile : mark.tiles)
            {
                // A tile off the map has no height to mark.
                if (!gGameMap->isTileInside(tile))
                    continue;
                const Point3F centre = gGameMap->tileToWorld2D(tile.x, tile.y);
                const Point3F start(centre.x + mark.offset.x, centre.y + mark.offset.y,
                                    gGameMap->getTileHeight(tile) + mark.offset.z);
                draw->drawCone(spec, start, position, 0.1f, mark.color);
                draw->drawArrow(spec, start, start + Point3F(0.0f, 0.0f, mark.rise), mark.color, 0.1f, 0.3f);
            }
    }
    // The cones and arrows use world coordinates, so they are drawn before the world matrix
    // changes. The polyhedron needs the object's transform and scale; the saver puts the device's
    // matrices back at the end of the scope.
    GFXTransformSaver saver;
    MatrixF transform = getRenderTransform();
    transform.scale(getScale());
    device->multiplyWorldMatrix(transform);
    draw->drawPolyhedron(spec, mPolyhedron, mRenderColor);
}
