// The cloud layers' colour: the layer's texture, its alpha blending it over
// the layers and the sky below.

float4 main(float2 texCoord : TEXCOORD0, uniform sampler2D diffuseMap : register(S0)) : COLOR0
{
   return tex2D(diffuseMap, texCoord);
}
