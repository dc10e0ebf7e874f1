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

struct ConnectData
{
   float3 texCoord        : TEXCOORD0;
   float4 detCoord0       : TEXCOORD1;
   float4 macroCoord0     : TEXCOORD2;
   float3 wsNormal        : TEXCOORD3;
   float3 wsPosition      : TEXCOORD4;
};


struct Fragout
{
   float4 col : COLOR0;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
Fragout main( ConnectData IN,
              uniform sampler2D baseTexMap      : register(S0),
              uniform sampler2D lightMapTex     : register(S1),
              uniform sampler2D layerTex        : register(S2),
              uniform float3    detailIdStrengthParallax0 : register(C0),
              uniform float     layerSize       : register(C17),
              uniform sampler2D detailMap0      : register(S3),
              uniform float3    macroIdStrengthParallax0 : register(C1),
              uniform sampler2D macroMap0       : register(S4),
              uniform float3    eyePosWorld     : register(C18),
              uniform float4    inLightPos[3] : register(C2),
              uniform float4    inLightInvRadiusSq : register(C5),
              uniform float4    inLightColor[4] : register(C6),
              uniform float4    inLightSpotDir[3] : register(C10),
              uniform float4    inLightSpotAngle : register(C13),
              uniform float4    inLightSpotFalloff : register(C14),
              uniform float     specularPower   : register(C15),
              uniform float4    specularColor   : register(C16),
              uniform float4    ambient         : register(C19),
              uniform float4    fogColor        : register(C20),
              uniform float3    fogData         : register(C21)
)
{
   Fragout OUT;

   // Vert Position
   
   // Terrain Base Texture
   float4 baseColor = tex2D( baseTexMap, IN.texCoord.xy );
   OUT.col = baseColor;
   
   // Terrain Lightmap Texture
   float4 lightMask = 1;
   lightMask[0] = tex2D( lightMapTex, IN.texCoord.xy ).r;
   
   // Terrain Detail Texture 0
   float4 layerSample = round( tex2D( layerTex, IN.texCoord.xy ) * 255.0f );
   float detailBlend0 = calcBlend( detailIdStrengthParallax0.x, IN.texCoord.xy, layerSize, layerSample );
   float blendTotal = 0;
   blendTotal += detailBlend0;
   float4 detailColor;
   if ( detailBlend0 > 0.0f )
   {
      detailColor = ( tex2D( detailMap0, IN.detCoord0.xy ) * 2.0 ) - 1.0;
      detailColor *= detailIdStrengthParallax0.y * IN.detCoord0.w;
      OUT.col += detailColor * detailBlend0;
   }
   
   // Terrain Macro Texture 0
   float macroBlend0 = calcBlend( macroIdStrengthParallax0.x, IN.texCoord.xy, layerSize, layerSample );
   blendTotal += macroBlend0;
   float4 macroColor;
   if ( macroBlend0 > 0.0f )
   {
      macroColor = ( tex2D( macroMap0, IN.macroCoord0.xy ) * 2.0 ) - 1.0;
      macroColor *= macroIdStrengthParallax0.y * IN.macroCoord0.w;
      OUT.col += macroColor * macroBlend0;
   }
   
   // RT Lighting
   IN.wsNormal = normalize( half3( IN.wsNormal ) );
   float3 wsView = normalize( eyePosWorld - IN.wsPosition );
   float4 rtShading; float4 specular;
   compute4Lights( wsView, IN.wsPosition, IN.wsNormal, lightMask,
      inLightPos, inLightInvRadiusSq, inLightColor, inLightSpotDir, inLightSpotAngle, inLightSpotFalloff, specularPower, specularColor,
      rtShading, specular );
   OUT.col *= float4( rtShading.rgb + ambient.rgb, 1 );
   
   // Fog
   float fogAmount = saturate( computeSceneFog( eyePosWorld, IN.wsPosition, fogData.r, fogData.g, fogData.b ) );
   OUT.col.rgb = lerp( fogColor.rgb, OUT.col.rgb, fogAmount );
   
   // HDR Output
   OUT.col = hdrEncode( OUT.col );
   
   // Terrain Additive
   clip( blendTotal - 0.0001 );
   OUT.col.a = blendTotal;
   
   // Forward Shaded Material
   

   return OUT;
}
