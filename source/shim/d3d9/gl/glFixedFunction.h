// The generated shaders that stand in for Direct3D's fixed-function
// pipeline: transformed positions, the diffuse colour and texture stage 0.
// They name their inputs and varyings as compiled HLSL does, so either
// stage mixes with a shader of the other.
#pragma once

#include <string>

namespace FixedFunction
{
std::string vertexShader();
std::string pixelShader();
} // namespace FixedFunction
