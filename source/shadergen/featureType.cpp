#include "shadergen/featureType.h"

MaterialFeatureType::MaterialFeatureType(const char* name, std::uint32_t group, float order, bool isDefault)
    : mName(name), mGroup(group), mOrder(order), mIsDefault(isDefault)
{
    Vector<const MaterialFeatureType*>& kinds = registry();
    mIndex = kinds.size();
    kinds.push_back(this);
}

Vector<const MaterialFeatureType*>& MaterialFeatureType::registry()
{
    // A function-local static: made once even when two threads ask first.
    static Vector<const MaterialFeatureType*> kinds;
    return kinds;
}
