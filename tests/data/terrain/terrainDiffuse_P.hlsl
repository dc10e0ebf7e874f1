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
// Terrain Parallax Texture 0
// Terrain Detail Texture 0
// Terrain Normal Texture 0
// Terrain Detail Texture 1
// Terrain Side Projection 1
// Terrain Detail Texture 2
// RT Lighting
// HDR Output
// DXTnm 0

struct ConnectData
{
   float3 texCoord        : TEXCOORD0;
   float3 outNegViewTS    : TEXCOORD1;
   float4 detCoord0       : TEXCOORD2;
   float4 detCoord1       : TEXCOORD3;
   float4 detCoord2       : TEXCOORD4;
   float3 wsNormal        : TEXCOORD5;
   float3 wsPosition      : TEXCOORD6;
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
              uniform sampler2D layerTex        : register(S1),
              uniform float3    detailIdStrengthParallax0 : register(C0),
              uniform float     layerSize       : register(C18),
              uniform sampler2D normalMap0      : register(S2),
              uniform sampler2D detailMap0      : register(S3),
              uniform float3    detailIdStrengthParallax1 : register(C1),
              uniform sampler2D detailMap1      : register(S4),
              uniform float3    detailIdStrengthParallax2 : register(C2),
              uniform sampler2D detailMap2      : register(S5),
              uniform float3    eyePosWorld     : register(C19),
              uniform float4    inLightPos[3] : register(C3),
              uniform float4    inLightInvRadiusSq : register(C6),
              uniform float4    inLightColor[4] : register(C7),
              uniform float4    inLightSpotDir[3] : register(C11),
              uniform float4    inLightSpotAngle : register(C14),
              uniform float4    inLightSpotFalloff : register(C15),
              uniform float     specularPower   : register(C16),
              uniform float4    specularColor   : register(C17),
              uniform float4    ambient         : register(C20)
)
{
   Fragout OUT;

   // Vert Position
   
   // Terrain Base Texture
   float4 baseColor = tex2D( baseTexMap, IN.texCoord.xy );
   OUT.col = baseColor;
   
   // Terrain Parallax Texture 0
   
   // Terrain Detail Texture 0
   float3 negViewTS = normalize( IN.outNegViewTS );
   float4 layerSample = round( tex2D( layerTex, IN.texCoord.xy ) * 255.0f );
   float detailBlend0 = calcBlend( detailIdStrengthParallax0.x, IN.texCoord.xy, layerSize, layerSample );
   float blendTotal = 0;
   blendTotal += detailBlend0;
   IN.detCoord0.xy += parallaxOffsetDxtnm( normalMap0, IN.detCoord0.xy, negViewTS, detailIdStrengthParallax0.z * detailBlend0 );
   float4 detailColor;
   if ( detailBlend0 > 0.0f )
   {
      detailColor = ( tex2D( detailMap0, IN.detCoord0.xy ) * 2.0 ) - 1.0;
      detailColor *= detailIdStrengthParallax0.y * IN.detCoord0.w;
      OUT.col += detailColor * detailBlend0;
   }
   
   // Terrain Normal Texture 0
   
   // Terrain Detail Texture 1
   float detailBlend1 = calcBlend( detailIdStrengthParallax1.x, IN.texCoord.xy, layerSize, layerSample );
   blendTotal += detailBlend1;
   if ( detailBlend1 > 0.0f )
   {
      detailColor = ( lerp( tex2D( detailMap1, IN.detCoord1.yz ), tex2D( detailMap1, IN.detCoord1.xz ), IN.texCoord.z ) * 2.0 ) - 1.0;
      detailColor *= detailIdStrengthParallax1.y * IN.detCoord1.w;
      OUT.col += detailColor * detailBlend1;
   }
   
   // Terrain Side Projection 1
   
   // Terrain Detail Texture 2
   float detailBlend2 = calcBlend( detailIdStrengthParallax2.x, IN.texCoord.xy, layerSize, layerSample );
   blendTotal += detailBlend2;
   if ( detailBlend2 > 0.0f )
   {
      detailColor = ( tex2D( detailMap2, IN.detCoord2.xy ) * 2.0 ) - 1.0;
      detailColor *= detailIdStrengthParallax2.y * IN.detCoord2.w;
      OUT.col += detailColor * detailBlend2;
   }
   
   // RT Lighting
   IN.wsNormal = normalize( half3( IN.wsNormal ) );
   float3 wsView = normalize( eyePosWorld - IN.wsPosition );
   float4 rtShading; float4 specular;
   compute4Lights( wsView, IN.wsPosition, IN.wsNormal, float4( 1, 1, 1, 1 ),
      inLightPos, inLightInvRadiusSq, inLightColor, inLightSpotDir, inLightSpotAngle, inLightSpotFalloff, specularPower, specularColor,
      rtShading, specular );
   OUT.col *= float4( rtShading.rgb + ambient.rgb, 1 );
   
   // HDR Output
   OUT.col = hdrEncode( OUT.col );
   
   // DXTnm 0
   

   return OUT;
}
