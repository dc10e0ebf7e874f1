// The world editor's export of the selected objects' geometry as one
// COLLADA file, in a frame local to the selection.
#include "gui/worldeditor/worldEditor.h"

#include <vector>

#include "collision/optimizedPolyList.h"
#include "console/console.h"
#include "core/util/path.h"
#include "scene/sceneObject.h"
#include "ts/collada/colladaUtils.h"

void WorldEditor::colladaExportObjectList(const String& path)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return;
    std::vector<SceneObject*> objects;
    for (SimObject* member : *selection)
        if (auto* object = dynamic_cast<SceneObject*>(member))
            objects.push_back(object);
    if (objects.empty())
        return;

    // One object keeps its own frame (its scale stays in the geometry);
    // several share a world-aligned frame at their mean position. Objects
    // as large as the world take no part in the mean; when every one of
    // them is, the frame is the world's.
    MatrixF base(true);
    if (objects.size() == 1)
    {
        base = objects.front()->getTransform();
        base.setPosition(objects.front()->getPosition());
    }
    else
    {
        Point3F sum(0.0f, 0.0f, 0.0f);
        std::uint32_t counted = 0;
        for (SceneObject* object : objects)
            if (!object->isGlobalBounds())
            {
                sum += object->getPosition();
                ++counted;
            }
        if (counted != 0)
            base.setPosition(sum / static_cast<float>(counted));
    }
    base.inverse();

    OptimizedPolyList polyList;
    polyList.setBaseTransform(base);
    for (SceneObject* object : objects)
        if (!object->addToPolyList(WorldEditor::EditorPolyContext, &polyList, object->getWorldBox(),
                                   object->getWorldBox().getBoundingSphere()))
            Con::warnLine("colladaExportObjectList() - object %i returned no geometry.",
                          static_cast<int>(object->getId()));

    ColladaUtils::exportToCollada(Quenor::Path(path), polyList);
}
