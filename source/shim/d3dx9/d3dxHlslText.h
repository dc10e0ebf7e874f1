// Rewrites of Direct3D 9 HLSL text that glslang's HLSL front end would
// otherwise turn into something the OpenGL back end cannot use. Each keeps
// the line count, so compiler messages still name the right lines.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace HlslText
{
/// Moves the `uniform` parameters of the entry function to file scope (as
/// the same declarations, on the line where the function starts). As
/// parameters glslang copies them whole, which leaves arrays that cannot be
/// flattened into the register file. Uniform parameters the function
/// assigns to (allowed on Direct3D, where they are copies) are then worked
/// on through a local copy at the body's start. False when the function is
/// not found (the text is then unchanged and the compiler reports it).
bool hoistUniformParameters(std::string& text, const std::string& functionName);

/// The copies of hoistUniformParameters for the function at functionAt with
/// its original parameters.
void copyAssignedUniforms(std::string& text, std::size_t functionAt, const std::vector<std::string>& params);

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
/// A normalized semantic with its index moved on by offset ("TEXCOORD2", 3
/// -> "TEXCOORD5"): the semantic of an array's element.
std::string offsetSemantic(const std::string& normalized, unsigned offset);
} // namespace HlslText
