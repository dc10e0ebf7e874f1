// Rewrites of Direct3D 9 HLSL text that glslang's HLSL front end would
// otherwise turn into something the OpenGL back end cannot use. Each keeps
// the line count, so compiler messages still name the right lines.
#pragma once

#include <map>
#include <string>

namespace HlslText
{
/// Moves the `uniform` parameters of the entry function to file scope (as
/// the same declarations, on the line where the function starts). As
/// parameters glslang copies them whole, which leaves arrays that cannot be
/// flattened into the register file. False when the function is not found
/// (the text is then unchanged and the compiler reports it).
bool hoistUniformParameters(std::string& text, const std::string& functionName);

/// Turns the POSITION semantic into SV_Position, so that a vertex shader's
/// position output becomes the clip-space position.
void renamePositionSemantic(std::string& text);

/// A register a declaration names: its file's letter in lower case ('c',
/// 'i', 'b', 's') and its number.
struct DeclaredRegister
{
    char set = 0;
    unsigned index = 0;
};

/// The registers the text assigns by name (`int4 n : register(i2)`, also
/// `register(ps, b3)`), for the files whose numbers the compiler drops.
std::map<std::string, DeclaredRegister> declaredRegisters(const std::string& text);

/// The semantic in the form varyings are matched by: upper case with its
/// index ("texcoord" -> "TEXCOORD0", "SV_Position" -> "POSITION0").
std::string normalizedSemantic(const std::string& semantic);
} // namespace HlslText
