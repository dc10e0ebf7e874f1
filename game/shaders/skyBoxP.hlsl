// The sky box's colour: the cube map along the view direction. The level's
// z is up; the cube map's faces are laid out with y up, so the direction
// is turned into the cube's axes.
#include "shaders/common/quenor.hlsl"

float4 main( float3 dir : TEXCOORD0, uniform samplerCUBE skyMap : register(S0) ) : COLOR0
{
   return hdrEncode( float4( texCUBE( skyMap, float3( dir.x, dir.z, dir.y ) ).rgb, 1.0 ) );
}
