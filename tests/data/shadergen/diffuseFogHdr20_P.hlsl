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

struct ConnectData
{
   float2 texCoord        : TEXCOORD0;
   float fogAmount       : TEXCOORD1;
};


struct Fragout
{
   float4 col : COLOR0;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
Fragout main( ConnectData IN,
              uniform sampler2D diffuseMap      : register(S0),
              uniform float4    diffuseMaterialColor : register(C0),
              uniform float4    fogColor        : register(C1)
)
{
   Fragout OUT;

   // Vert Position
   
   // Base Texture
   OUT.col = tex2D(diffuseMap, IN.texCoord);
   
   // Diffuse Color
   OUT.col *= diffuseMaterialColor;
   
   // Fog
   OUT.col.rgb = lerp( fogColor.rgb, OUT.col.rgb, IN.fogAmount );
   
   // HDR Output
   OUT.col = hdrEncode( OUT.col );
   

   return OUT;
}
