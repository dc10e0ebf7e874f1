/*
 * Keeps a feature's dependency list free of equal entries and clears the state left from one
 * shader before the next use of the object.
 */
#include "shadergen/shaderFeature.h"

#include "shadergen/shaderDependency.h"

void ShaderFeature::addDependency(ShaderDependency* dependency)
{
    for (ShaderDependency* listed : mDependencies)
        if (*listed == *dependency)
            return;
    mDependencies.push_back(dependency);
}

void ShaderFeature::reset()
{
    mOutput = nullptr;
    mProcessIndex = 0;
    mInstancingFormat = nullptr;
}

const char* ShaderFeature::getOutputTargetVarName(std::uint32_t target)
{
    return target == DefaultTarget ? "col" : "col1";
}
