// The view from inside a body of water (advanced lighting): the picture
// fogged towards the water's colour by the distance through the water
// to what each pixel shows, from the G-buffer's depth.
#include "shaders/common/quenor.hlsl"
#include "shadergen:/autogenConditioners.h"

float4 main( float2 uv : TEXCOORD0,
             uniform sampler2D backBuffer : register(S0),
             uniform sampler2D prepassTex : register(S1),
             uniform float4 waterColor : register(C0),
             uniform float4 waterFogData : register(C1),
             uniform float2 nearFar : register(C2) ) : COLOR0
{
   float4 scene = tex2D( backBuffer, uv );
   float depth = prepassUncondition( prepassTex, uv ).w * nearFar.y;
   // Density and its offset, the wet darkening of what is under water.
   float fog = 1.0 - exp( -waterFogData.x * max( depth - waterFogData.y, 0.0 ) );
   float3 colour = lerp( scene.rgb * ( 1.0 - waterFogData.w * 0.5 ), waterColor.rgb, saturate( fog ) );
   return hdrEncode( float4( colour, 1.0 ) );
}
