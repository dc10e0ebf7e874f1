//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Dependencies:
#include "shaders/common/imposter.hlsl"

// Features:
// Imposter Vert
// Vert Position
// Test Color Out

struct VertData
{
   float4 position        : POSITION;
   float4 tcImposterParams : TEXCOORD0;
   float3 tcImposterUpVec : TEXCOORD1;
   float3 tcImposterRightVec : TEXCOORD2;
};


struct ConnectData
{
   float imposterFade    : TEXCOORD0;
   float4 hpos            : POSITION;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
ConnectData main( VertData IN,
                  uniform float4   imposterLimits  : register(C4),
                  uniform float4   imposterUVs[64] : register(C5),
                  uniform float3   eyePosWorld     : register(C69),
                  uniform float4x4 modelview       : register(C0)
)
{
   ConnectData OUT;

   // Imposter Vert
   float3 inPosition;
   float2 texCoord;
   float3x3 worldToTangent;
   OUT.imposterFade = IN.tcImposterParams.y;
   imposter_v( IN.position.xyz, IN.position.w, IN.tcImposterParams.x * length(IN.tcImposterRightVec), normalize(IN.tcImposterUpVec), normalize(IN.tcImposterRightVec), imposterLimits.y, imposterLimits.x, imposterLimits.z, imposterLimits.w, eyePosWorld, imposterUVs, inPosition, texCoord, worldToTangent );
   float3 wsPosition = inPosition.xyz;
   float3x3 viewToTangent = worldToTangent;
   
   // Vert Position
   OUT.hpos = mul(modelview, float4(inPosition.xyz,1));
   
   // Test Color Out
   
   return OUT;
}
