// MatInstance: the instance list membership and what a build keeps.
#include "materials/matInstance.h"

#include "console/console.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialManager.h"

MatInstance::MatInstance(Material* material)
    : mMaterial(material), mIsCustom(dynamic_cast<CustomMaterial*>(material) != nullptr)
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->addInstance(this);
}

MatInstance::~MatInstance()
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->removeInstance(this);
}

bool MatInstance::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
{
    mFeatures = features;
    mVertexLayout = vertexLayout;
    return false;
}

bool MatInstance::reInit()
{
    if (!mVertexLayout)
        return false;
    return init(mFeatures, mVertexLayout);
}

void MatInstance::dumpShaderInfo() const
{
    if (!mMaterial)
    {
        Con::errorLine("Trying to get Material information on an invalid MatInstance");
        return;
    }
    const InternedString name = mMaterial->getName();
    Con::printLine("Material Info for object %s - %s", name.isNull() ? "" : name.c_str(),
                   mMaterial->mMapTo.c_str());
    Con::printLine("  [no processed material!]");
}
