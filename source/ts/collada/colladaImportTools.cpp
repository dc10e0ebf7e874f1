// The import tools' view of a COLLADA document: its scene listed in a tree
// control with counts for the import dialog, and its lights created in the
// level at their nodes.
#include <cstring>
#include <string>
#include <vector>

#include <dom/domController.h>
#include <dom/domGeometry.h>
#include <dom/domInstance_controller.h>
#include <dom/domInstance_geometry.h>
#include <dom/domInstance_light.h>
#include <dom/domInstance_node.h>
#include <dom/domLibrary_animation_clips.h>
#include <dom/domLibrary_animations.h>
#include <dom/domLibrary_materials.h>
#include <dom/domLibrary_visual_scenes.h>
#include <dom/domLight.h>
#include <dom/domMesh.h>
#include <dom/domVisual_scene.h>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/mountSystem.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "qnr/lights/pointLight.h"
#include "qnr/lights/spotLight.h"
#include "ts/collada/colladaAppMaterial.h"
#include "ts/collada/colladaAppNode.h"
#include "ts/collada/colladaModule.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaUtils.h"
#include "ts/loader/tsShapeLoader.h"

namespace
{
struct SceneSummary
{
    std::int32_t nodes = 0, meshes = 0, polygons = 0, materials = 0, lights = 0, animations = 0;
};

/// Nesting past which instanced nodes are no longer listed.
constexpr std::int32_t kMaxSceneDepth = 64;

void documentUnitAndAxis(const domCOLLADA* root, float& unit, domUpAxisType& upAxis)
{
    unit = 1.0f;
    upAxis = UPAXISTYPE_Z_UP;
    if (const domAsset* asset = root->getAsset())
    {
        if (asset->getUnit())
            unit = float(asset->getUnit()->getMeter());
        if (asset->getUp_axis())
            upAxis = asset->getUp_axis()->getValue();
    }
}

template <class T>
void addPolygons(const daeTArray<daeSmartRef<T>>& list, SceneSummary& summary)
{
    for (std::size_t k = 0; k < list.getCount(); ++k)
        summary.polygons += std::int32_t(list[k]->getCount());
}

/// Whether a node may be listed: past the bound of copies of instanced
/// nodes (those listed through an <instance_node> and below one) no further
/// copy is, with a note naming the node it would have been listed under.
bool sceneCopyAllowed(bool copy, std::int32_t& copies, const domNode* under)
{
    if (!copy)
        return true;
    if (copies >= ColladaAppNode::MaxInstancedCopies)
    {
        if (copies++ == ColladaAppNode::MaxInstancedCopies)
            Con::warnLine("Skipping the nodes below '%s': the scene already holds %d copies of instanced nodes",
                          elementNameOrId(under), ColladaAppNode::MaxInstancedCopies);
        return false;
    }
    ++copies;
    return true;
}

void addNodeToSceneTree(GuiTreeViewCtrl* tree, const domNode* node, std::int32_t parentItem, SceneSummary& summary,
                        std::vector<const domNode*>& path, bool copy, std::int32_t& copies)
{
    ++summary.nodes;
    const std::int32_t nodeItem = tree->insertItem(parentItem, elementNameOrId(node), "node", "", 0, 0);
    path.push_back(node);
    const daeElementRefArray& contents = node->getContents();
    for (std::size_t k = 0; k < contents.getCount(); ++k)
    {
        const daeElement* child = contents[k];
        if (!child)
            continue;
        const daeElement* target = nullptr;
        if (child->typeID() == domInstance_light::ID())
        {
            ++summary.lights;
            tree->insertItem(nodeItem, elementNameOrId(node), "light", "", 0, 0);
        }
        else if (child->typeID() == domInstance_geometry::ID())
            target = static_cast<const domInstance_geometry*>(child)->getUrl().getElement();
        else if (child->typeID() == domInstance_controller::ID())
        {
            const daeElement* controller = static_cast<const domInstance_controller*>(child)->getUrl().getElement();
            if (controller && controller->typeID() == domController::ID())
            {
                const auto* c = static_cast<const domController*>(controller);
                target = c->getSkin() ? c->getSkin()->getSource().getElement()
                                      : c->getMorph() ? c->getMorph()->getSource().getElement()
                                                      : nullptr;
            }
        }
        if (!target || target->typeID() != domGeometry::ID())
            continue;
        const domMesh* mesh = static_cast<const domGeometry*>(target)->getMesh();
        if (!mesh)
            continue;
        const char* meshName = elementNameOrId(node);
        const std::size_t length = std::strlen(meshName);
        if (std::strcmp(meshName, "null") == 0 || (length >= 5 && strcasecmp(meshName + length - 5, "PIVOT") == 0))
        {
            daeElement* parent = const_cast<domNode*>(node)->getParent();
            meshName = parent && parent->typeID() == domNode::ID() ? elementNameOrId(parent) : "null";
        }
        ++summary.meshes;
        tree->insertItem(nodeItem, meshName, "mesh", "", 0, 0);
        addPolygons(mesh->getTriangles_array(), summary);
        addPolygons(mesh->getTristrips_array(), summary);
        addPolygons(mesh->getTrifans_array(), summary);
        addPolygons(mesh->getPolygons_array(), summary);
        addPolygons(mesh->getPolylist_array(), summary);
    }
    for (std::size_t k = 0; k < node->getNode_array().getCount(); ++k)
        if (sceneCopyAllowed(copy, copies, node))
            addNodeToSceneTree(tree, node->getNode_array()[k], nodeItem, summary, path, copy, copies);
    for (std::size_t k = 0; k < node->getInstance_node_array().getCount(); ++k)
    {
        const daeElement* target = node->getInstance_node_array()[k]->getUrl().getElement();
        if (!target || target->typeID() != domNode::ID())
            continue;
        const auto* instanced = static_cast<const domNode*>(target);
        // A node instanced inside itself would be listed without end.
        bool cycle = path.size() >= std::size_t(kMaxSceneDepth);
        for (const domNode* above : path)
            cycle = cycle || above == instanced;
        if (cycle)
        {
            Con::warnLine("Skipping instance_node of '%s': it instances its own ancestor or nests too deep",
                          elementNameOrId(instanced));
            continue;
        }
        if (sceneCopyAllowed(true, copies, node))
            addNodeToSceneTree(tree, instanced, nodeItem, summary, path, true, copies);
    }
    path.pop_back();
}

} // namespace

bool enumColladaForImport(const char* shapePath, const char* ctrl)
{
    auto* tree = dynamic_cast<GuiTreeViewCtrl*>(Sim::lookupObject(ctrl ? ctrl : ""));
    if (!tree)
    {
        Con::errorLine("enumColladaScene::Could not find GuiTreeViewCtrl '%s'", ctrl ? ctrl : "");
        return false;
    }
    const Quenor::Path path(shapePath ? shapePath : "");
    if (isCachedShapeCurrent(path))
        return false;
    String mountName;
    Quenor::Path documentPath;
    const bool archive = mountArchiveDocument(path, mountName, documentPath);
    domCOLLADA* root = openColladaDocument(documentPath);
    if (archive)
        Quenor::FS::getMountSystem().unmountRoot(mountName);
    if (!root)
    {
        TSShapeLoader::reportProgress(11, "Load complete", 0, 0);
        return false;
    }

    tree->clearAllItems();
    const std::int32_t shapeItem = tree->insertItem(0, "Shape", "", "", 0, 0);
    const std::int32_t materialsItem = tree->insertItem(0, "Materials", "", "", 0, 0);
    const std::int32_t animationsItem = tree->insertItem(0, "Animations", "", "", 0, 0);

    SceneSummary summary;
    std::vector<const domNode*> path_;
    std::int32_t copies = 0;
    for (std::size_t l = 0; l < root->getLibrary_visual_scenes_array().getCount(); ++l)
    {
        const domLibrary_visual_scenes* library = root->getLibrary_visual_scenes_array()[l];
        for (std::size_t s = 0; s < library->getVisual_scene_array().getCount(); ++s)
        {
            const domVisual_scene* scene = library->getVisual_scene_array()[s];
            for (std::size_t n = 0; n < scene->getNode_array().getCount(); ++n)
                addNodeToSceneTree(tree, scene->getNode_array()[n], shapeItem, summary, path_, false, copies);
        }
    }
    for (std::size_t l = 0; l < root->getLibrary_materials_array().getCount(); ++l)
    {
        const domLibrary_materials* library = root->getLibrary_materials_array()[l];
        summary.materials += std::int32_t(library->getMaterial_array().getCount());
        for (std::size_t m = 0; m < library->getMaterial_array().getCount(); ++m)
        {
            const char* name = elementNameOrId(library->getMaterial_array()[m]);
            tree->insertItem(materialsItem, name, name, "", 0, 0);
        }
    }
    for (std::size_t l = 0; l < root->getLibrary_animation_clips_array().getCount(); ++l)
    {
        const domLibrary_animation_clips* library = root->getLibrary_animation_clips_array()[l];
        summary.animations += std::int32_t(library->getAnimation_clip_array().getCount());
        for (std::size_t c = 0; c < library->getAnimation_clip_array().getCount(); ++c)
            tree->insertItem(animationsItem, elementNameOrId(library->getAnimation_clip_array()[c]), "animation", "",
                             0, 0);
    }
    if (summary.animations == 0)
        for (std::size_t l = 0; l < root->getLibrary_animations_array().getCount(); ++l)
            if (root->getLibrary_animations_array()[l]->getAnimation_array().getCount() > 0)
            {
                summary.animations = 1;
                tree->insertItem(animationsItem, "ambient", "animation", "", 0, 0);
                break;
            }

    float unit = 1.0f;
    domUpAxisType upAxis = UPAXISTYPE_Z_UP;
    documentUnitAndAxis(root, unit, upAxis);
    TSShapeLoader::reportProgress(11, "Load complete", 0, 0);

    const auto setField = [&](const char* name, const String& value)
    { tree->setDataField(StringTable::get().insert(name), nullptr, value.c_str()); };
    setField("_nodeCount", String::format("%d", summary.nodes));
    setField("_meshCount", String::format("%d", summary.meshes));
    setField("_polygonCount", String::format("%d", summary.polygons));
    setField("_materialCount", String::format("%d", summary.materials));
    setField("_lightCount", String::format("%d", summary.lights));
    setField("_animCount", String::format("%d", summary.animations));
    setField("_unit", String::format("%g", double(unit)));
    setField("_upAxis", String(upAxis == UPAXISTYPE_X_UP ? "X_AXIS" : upAxis == UPAXISTYPE_Y_UP ? "Y_AXIS" : "Z_AXIS"));
    return true;
}

namespace
{
template <class T>
void readColor(const T* kind, ColorF& color)
{
    if (!kind || !kind->getColor())
        return;
    const auto& values = kind->getColor()->getValue();
    float* channels[3] = {&color.red, &color.green, &color.blue};
    for (std::size_t k = 0; k < 3 && k < values.getCount(); ++k)
        *channels[k] = float(values[k]);
}

template <class T>
void readAttenuation(const T* kind, Point3F& attenuation)
{
    if (kind->getConstant_attenuation())
        attenuation.x = float(kind->getConstant_attenuation()->getValue());
    if (kind->getLinear_attenuation())
        attenuation.y = float(kind->getLinear_attenuation()->getValue());
    if (kind->getQuadratic_attenuation())
        attenuation.z = float(kind->getQuadratic_attenuation()->getValue());
}

void importNodeLights(ColladaAppNode* appNode, const MatrixF& base, SimGroup* group)
{
    const domNode* node = appNode->element();
    for (std::size_t k = 0; k < node->getInstance_light_array().getCount(); ++k)
    {
        const domInstance_light* instance = node->getInstance_light_array()[k];
        const daeElement* target = instance->getUrl().getElement();
        if (!target || target->typeID() != domLight::ID())
        {
            Con::warnLine("Failed to find light for URL \"%s\"", instance->getUrl().originalStr().c_str());
            continue;
        }
        const auto* light = static_cast<const domLight*>(target);
        // Light names land in level files: they must read as script names.
        const String lightName = Sim::getUniqueName(makeScriptIdentifier(String(elementNameOrId(node))).c_str());
        const domLight::domTechnique_common* common = light->getTechnique_common();
        if (!common)
        {
            Con::warnLine("No <technique_common> for light \"%s\"", lightName.c_str());
            continue;
        }
        ColorF color(1.0f, 1.0f, 1.0f, 1.0f);
        Point3F attenuation(0.0f, 1.0f, 1.0f);
        LightBase* object = nullptr;
        const char* kind = nullptr;
        if (common->getAmbient())
        {
            kind = "ambient";
            object = new PointLight;
            readColor(common->getAmbient().cast(), color);
        }
        else if (common->getDirectional())
        {
            kind = "directional";
            object = new SpotLight;
            readColor(common->getDirectional().cast(), color);
        }
        else if (common->getPoint())
        {
            kind = "point";
            object = new PointLight;
            readColor(common->getPoint().cast(), color);
            readAttenuation(common->getPoint().cast(), attenuation);
        }
        else if (common->getSpot())
        {
            kind = "spot";
            object = new SpotLight;
            readColor(common->getSpot().cast(), color);
            readAttenuation(common->getSpot().cast(), attenuation);
        }
        if (!object)
            continue;
        Con::printLine("Adding <%s> light \"%s\" as a %s", kind, lightName.c_str(),
                       object->getClassNameEntry().c_str());
        const MatrixF transform = base * appNode->getTransformAt(-1.0f);
        const String colorText = String::format("%f %f %f %f", double(color.red), double(color.green),
                                                double(color.blue), double(color.alpha));
        const String attenuationText =
            String::format("%f %f %f", double(attenuation.x), double(attenuation.y), double(attenuation.z));
        const auto setFields = [&]
        {
            object->setDataField(StringTable::get().insert("color"), nullptr, colorText.c_str());
            object->setDataField(StringTable::get().insert("attenuationRatio"), nullptr, attenuationText.c_str());
        };
        setFields();
        object->setTransform(transform);
        object->assignName(lightName.c_str());
        if (!object->addToSim())
        {
            Con::errorLine("Failed to register light for \"%s\"", lightName.c_str());
            delete object;
            continue;
        }
        if (group)
            group->addObject(object);
    }
    for (std::int32_t k = 0; k < appNode->getChildCount(); ++k)
        importNodeLights(static_cast<ColladaAppNode*>(appNode->getChild(k)), base, group);
}

} // namespace

bool loadColladaLights(const char* filename, const char* parentGroup, const char* baseObject)
{
    const Quenor::Path path(filename ? filename : "");
    auto* missionGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    SimGroup* group = missionGroup;
    if (parentGroup && *parentGroup)
    {
        group = dynamic_cast<SimGroup*>(Sim::lookupObject(parentGroup));
        if (!group)
        {
            auto* made = new SimGroup;
            made->assignName(parentGroup);
            if (made->addToSim())
            {
                if (missionGroup)
                    missionGroup->addObject(made);
                group = made;
            }
            else
            {
                delete made;
                group = missionGroup;
            }
        }
    }
    MatrixF base(true);
    if (baseObject && *baseObject)
        if (auto* object = dynamic_cast<SceneObject*>(Sim::lookupObject(baseObject)))
            base = object->getTransform();

    domCOLLADA* root = openColladaDocument(path);
    if (!root)
    {
        TSShapeLoader::reportProgress(11, "Load complete", 0, 0);
        return false;
    }
    float unit = 1.0f;
    domUpAxisType upAxis = UPAXISTYPE_Z_UP;
    documentUnitAndAxis(root, unit, upAxis);
    ColladaUtils::importOptions().unit = unit;
    ColladaUtils::importOptions().upAxis = upAxis;

    std::vector<ColladaAppNode*> nodes;
    for (std::size_t l = 0; l < root->getLibrary_visual_scenes_array().getCount(); ++l)
    {
        const domLibrary_visual_scenes* library = root->getLibrary_visual_scenes_array()[l];
        for (std::size_t s = 0; s < library->getVisual_scene_array().getCount(); ++s)
        {
            const domVisual_scene* scene = library->getVisual_scene_array()[s];
            for (std::size_t n = 0; n < scene->getNode_array().getCount(); ++n)
                nodes.push_back(new ColladaAppNode(scene->getNode_array()[n], nullptr));
        }
    }
    for (ColladaAppNode* node : nodes)
    {
        importNodeLights(node, base, group);
        delete node;
    }
    TSShapeLoader::reportProgress(11, "Load complete", 0, 0);
    return true;
}
