// Rain drops and splashes: the drop texture in the sun's tint.
#include "shaders/common/quenor.hlsl"

struct ConnectData
{
   float2 texCoord : TEXCOORD0;
   float4 color    : TEXCOORD1;
};

float4 main( ConnectData IN, uniform sampler2D diffuseMap : register(S0) ) : COLOR0
{
   return hdrEncode( tex2D( diffuseMap, IN.texCoord ) * IN.color );
}
