/*
 * Supplies GLSL 3.30 text that does the work of Direct3D's fixed-function stages, so that draws
 * without shaders of their own still have a program. The vertex stage hands colour and texture
 * coordinates to the pixel stage through the qv_ varyings, and the pixel stage combines them and
 * runs the alpha test. State arrives in uniforms rather than in generated variants, so a change of
 * state needs no new compile.
 */
#include "shim/d3d9/gl/glFixedFunction.h"

namespace FixedFunction
{
// The half-pixel shift is multiplied by w because the divide by w comes afterwards: a shift of
// 0.001 at w = 4 adds 0.004 and ends up as 0.001 again.
std::string vertexShader()
{
    // The text begins with #version at its very first character, which GLShaderStage::shader()
    // tests for when it inserts a define behind that line.
    return R"(#version 330
in vec4 qa_POSITION0;
in vec3 qa_NORMAL0;
in vec4 qa_COLOR0;
in vec4 qa_TEXCOORD0;
uniform mat4 qWorldViewProj;
uniform vec2 qHalfPixel;
uniform int qLighting;
uniform mat4 qWorld;
uniform vec4 qAmbientLight;
uniform vec4 qMaterialDiffuse;
uniform vec4 qMaterialAmbient;
uniform vec3 qLightDirection[2];
uniform vec4 qLightColor[2];
uniform int qLightOn[2];
out vec4 qv_COLOR0;
out vec2 qv_TEXCOORD0;
void main()
{
    gl_Position = qWorldViewProj * qa_POSITION0;
    gl_Position.xy += qHalfPixel * gl_Position.w;
    qv_COLOR0 = qa_COLOR0;
    if (qLighting != 0)
    {
        // Directional lights only: the material's ambient times the global
        // ambient, plus its diffuse times each light by the cosine.
        vec3 n = normalize(mat3(qWorld) * qa_NORMAL0);
        vec3 lit = qMaterialAmbient.rgb * qAmbientLight.rgb;
        for (int i = 0; i < 2; ++i)
            if (qLightOn[i] != 0)
                lit += qMaterialDiffuse.rgb * qLightColor[i].rgb * max(dot(n, -normalize(qLightDirection[i])), 0.0);
        qv_COLOR0 = vec4(clamp(lit, 0.0, 1.0), qMaterialDiffuse.a);
    }
    qv_TEXCOORD0 = qa_TEXCOORD0.xy;
}
)";
}

// Stage 0's colour and alpha operations, each (operation, argument 1,
// argument 2) in Direct3D's codes; a stage without a texture reads white.
// A disabled colour operation ends the cascade before the stage: the
// diffuse colour and alpha pass through and the texture is not read.
std::string pixelShader()
{
    // In an argument code the low four bits choose the source, 16 inverts it and 32 then spreads
    // its alpha: 18 is the inverted texture. A colour stage of (4, 2, 0) thus gives texture times
    // diffuse. The #ifndef lets GLShaderStage compile a second shader without the discard.
    return R"(#version 330
in vec4 qv_COLOR0;
in vec2 qv_TEXCOORD0;
uniform sampler2D qps_0;
uniform ivec3 qStageColor;
uniform ivec3 qStageAlpha;
uniform vec4 qTextureFactor;
uniform int qHasTexture;
uniform int qAlphaFunc;
uniform float qAlphaRef;
layout(location = 0) out vec4 qColor;

vec4 qArg(int code, vec4 tex)
{
    int source = code & 15;
    vec4 v = source == 2 ? tex : source == 3 ? qTextureFactor : source == 0 || source == 1 ? qv_COLOR0 : vec4(0.0);
    if ((code & 16) != 0)
        v = vec4(1.0) - v;
    if ((code & 32) != 0)
        v = v.aaaa;
    return v;
}

vec4 qOp(ivec3 stage, vec4 tex)
{
    vec4 a = qArg(stage.y, tex);
    vec4 b = qArg(stage.z, tex);
    switch (stage.x)
    {
    case 2: return a;
    case 3: return b;
    case 4: return a * b;
    case 5: return 2.0 * a * b;
    case 6: return 4.0 * a * b;
    case 7: return a + b;
    case 8: return a + b - vec4(0.5);
    case 10: return a - b;
    default: return qv_COLOR0;
    }
}

bool qAlphaPass(float a)
{
    switch (qAlphaFunc)
    {
    case 1: return false;
    case 2: return a < qAlphaRef;
    case 3: return a == qAlphaRef;
    case 4: return a <= qAlphaRef;
    case 5: return a > qAlphaRef;
    case 6: return a != qAlphaRef;
    case 7: return a >= qAlphaRef;
    default: return true;
    }
}

void main()
{
    if (qStageColor.x == 1)
        qColor = clamp(qv_COLOR0, 0.0, 1.0);
    else
    {
        vec4 tex = qHasTexture != 0 ? texture(qps_0, qv_TEXCOORD0) : vec4(1.0);
        vec4 color = qOp(qStageColor, tex);
        vec4 alpha = qOp(qStageAlpha, tex);
        qColor = clamp(vec4(color.rgb, alpha.a), 0.0, 1.0);
    }
#ifndef Q_WITHOUT_ALPHA_TEST
    if (!qAlphaPass(qColor.a))
        discard;
#endif
}
)";
}
} // namespace FixedFunction
