// The particles drawn into the smaller off-screen target laid over the
// picture: the target holds the particles' colour premultiplied by their
// cover, and in alpha the cover, which the composite blend takes from the
// picture.
#include "shaders/common/quenor.hlsl"

struct ConnectData
{
   float4 offscreenPos : TEXCOORD0;
};

float4 main( ConnectData IN,
             uniform sampler2D colorSource : register(S0),
             uniform float4 offscreenTargetParams : register(C0) ) : COLOR0
{
   float2 uv = viewportCoordToRenderTarget( IN.offscreenPos, offscreenTargetParams );
   return tex2D( colorSource, uv );
}
