//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Dependencies:
#include "shaders/common/terrain/terrain.hlsl"
#include "shaders/common/lighting.hlsl"
#include "shaders/common/quenor.hlsl"

// Features:
// Vert Position
// Terrain Base Texture
// Terrain Lightmap Texture
// Terrain Detail Texture 0
// Terrain Macro Texture 0
// RT Lighting
// Fog
// HDR Output
// Terrain Additive
// Forward Shaded Material

struct VertData
{
   float3 position        : POSITION;
   float3 normal          : NORMAL;
   float tcTangentZ      : TEXCOORD0;
   float tcEmpty         : TEXCOORD1;
};


struct ConnectData
{
   float4 hpos            : POSITION;
   float3 outTexCoord     : TEXCOORD0;
   float4 detCoord0       : TEXCOORD1;
   float4 macroCoord0     : TEXCOORD2;
   float3 wsNormal        : TEXCOORD3;
   float3 outWsPosition   : TEXCOORD4;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
ConnectData main( VertData IN,
                  uniform float4x4 modelview       : register(C0),
                  uniform float    oneOverTerrainSize : register(C11),
                  uniform float    squareSize      : register(C12),
                  uniform float3   eyePos          : register(C8),
                  uniform float4   detailScaleAndFade0 : register(C9),
                  uniform float4   macroScaleAndFade0 : register(C10),
                  uniform float4x4 objTrans        : register(C4)
)
{
   ConnectData OUT;

   // Vert Position
   OUT.hpos = mul(modelview, float4(IN.position.xyz,1));
   
   // Terrain Base Texture
   float3 texCoord = IN.position.xyz * float3( oneOverTerrainSize, oneOverTerrainSize, -oneOverTerrainSize );
   OUT.outTexCoord.xy = texCoord.xy;
   OUT.outTexCoord.z = 0;
   float3 T = normalize( float3( squareSize, 0, IN.tcTangentZ ) );
   
   // Terrain Lightmap Texture
   
   // Terrain Detail Texture 0
   float dist = distance( IN.position.xyz, eyePos );
   OUT.detCoord0.xyz = texCoord * detailScaleAndFade0.xyx;
   OUT.detCoord0.w = clamp( ( detailScaleAndFade0.z - dist ) * detailScaleAndFade0.w, 0.0, 1.0 );
   
   // Terrain Macro Texture 0
   float macroDist = distance( IN.position.xyz, eyePos );
   OUT.macroCoord0.xyz = texCoord * macroScaleAndFade0.xyx;
   OUT.macroCoord0.w = clamp( ( macroScaleAndFade0.z - macroDist ) * macroScaleAndFade0.w, 0.0, 1.0 );
   
   // RT Lighting
   OUT.wsNormal = mul( objTrans, float4( normalize( IN.normal ), 0.0 ) ).xyz;
   OUT.outWsPosition = mul( objTrans, float4( IN.position.xyz, 1 ) ).xyz;
   
   // Fog
   
   // HDR Output
   
   // Terrain Additive
   
   // Forward Shaded Material
   
   return OUT;
}
