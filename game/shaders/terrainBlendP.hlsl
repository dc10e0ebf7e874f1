// "TerrainBlendShader": the alpha is the material's weight at the pixel,
// which the additive blend applies.
#include "shaders/common/terrain/terrain.hlsl"

struct ConnectData
{
   float2 layerCoord : TEXCOORD0;
   float2 texCoord   : TEXCOORD1;
};

float4 main( ConnectData IN,
             uniform sampler2D layerTex   : register(S0),
             uniform sampler2D diffuseMap : register(S1),
             uniform float texId          : register(C0),
             uniform float layerSize      : register(C1) ) : COLOR0
{
   float4 layerSample = round( tex2D( layerTex, IN.layerCoord ) * 255.0f );
   float weight = calcBlend( texId, IN.layerCoord, layerSize, layerSample );
   return float4( tex2D( diffuseMap, IN.texCoord ).rgb, weight );
}
