//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Dependencies:
#include "shaders/common/quenor.hlsl"

// Features:
// Vert Position
// Base Texture
// Diffuse Color
// Fog
// HDR Output

struct VertData
{
   float3 position        : POSITION;
   float3 normal          : NORMAL;
   float3 T               : TANGENT;
   float3 B               : BINORMAL;
   float2 texCoord        : TEXCOORD0;
   float2 texCoord2       : TEXCOORD1;
};


struct ConnectData
{
   float4 hpos            : POSITION;
   float2 out_texCoord    : TEXCOORD0;
   float fogAmount       : TEXCOORD1;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
ConnectData main( VertData IN,
                  uniform float4x4 modelview       : register(C0),
                  uniform float3   eyePosWorld     : register(C8),
                  uniform float3   fogData         : register(C9),
                  uniform float4x4 objTrans        : register(C4)
)
{
   ConnectData OUT;

   // Vert Position
   OUT.hpos = mul(modelview, float4(IN.position.xyz,1));
   
   // Base Texture
   OUT.out_texCoord = (float2)IN.texCoord;
   
   // Diffuse Color
   
   // Fog
   float3 fogPos = mul( objTrans, float4( IN.position.xyz, 1 ) ).xyz;
   OUT.fogAmount = saturate( computeSceneFog( eyePosWorld, fogPos, fogData.r, fogData.g, fogData.b ) );
   
   // HDR Output
   
   return OUT;
}
