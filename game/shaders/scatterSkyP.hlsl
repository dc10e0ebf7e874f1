// The scattering sky's colour: the Rayleigh and Mie light of the dome's
// vertex shaded by their phases (the Mie phase draws the sun's glow),
// exposed, then blended into the night colour or the night cube map.
#include "shaders/common/quenor.hlsl"

struct ConnectData
{
   float4 rayleigh  : TEXCOORD0;
   float4 mie       : TEXCOORD1;
   float3 direction : TEXCOORD2;
   float3 cubeDir   : TEXCOORD3;
};

float4 main( ConnectData IN,
             uniform samplerCUBE nightSky : register(S0),
             uniform float3 lightDir : register(C0),
             uniform float4 nightColor : register(C1),
             uniform float2 nightInterpAndExposure : register(C2),
             uniform float useCubemap : register(C3),
             uniform float4 colorize : register(C4) ) : COLOR0
{
   const float g = -0.991;
   float cosine = dot( lightDir, IN.direction ) / length( IN.direction );
   float rayleighPhase = 0.75 * ( 1.0 + cosine * cosine );
   float miePhase = 1.5 * ( ( 1.0 - g * g ) / ( 2.0 + g * g ) ) * ( 1.0 + cosine * cosine ) /
                    pow( abs( 1.0 + g * g - 2.0 * g * cosine ), 1.5 );
   float3 colour = rayleighPhase * IN.rayleigh.rgb + miePhase * IN.mie.rgb;
   float exposure = nightInterpAndExposure.x;
   colour = 1.0 - exp( -exposure * colour );
#ifdef USE_COLORIZE
   colour = lerp( colour, colorize.rgb, saturate( colorize.a ) );
#endif
   float3 night = nightColor.rgb;
   if ( useCubemap > 0.5 )
      night = texCUBE( nightSky, float3( IN.cubeDir.x, IN.cubeDir.z, IN.cubeDir.y ) ).rgb;
   return hdrEncode( float4( lerp( colour, night, nightInterpAndExposure.y ), 1.0 ) );
}
