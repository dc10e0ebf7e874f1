/*
 * Writes include lines and decides when two are the same: separate objects with equal path text
 * match, so features may each hold their own copy.
 */
#include "shadergen/shaderDependency.h"

#include "core/stream/stream.h"

bool ShaderIncludeDependency::operator==(const ShaderDependency& other) const
{
    if (this == &other)
        return true;
    const auto* include = dynamic_cast<const ShaderIncludeDependency*>(&other);
    return include && include->mIncludePath.getFullPath() == mIncludePath.getFullPath();
}

void ShaderIncludeDependency::print(Stream& stream) const
{
    const String line = String::format("#include \"%s\"\r\n", mIncludePath.getFullPath().c_str());
    stream.write(line.length(), line.c_str());
}
