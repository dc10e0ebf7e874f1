// A point light into the light buffer: the surface the G-buffer holds under
// the pixel, lit by the light's colour over its falloff.
#include "shaders/common/lighting/advanced/deferredLight.hlsl"
#include "shaders/common/lighting/advanced/shadowSample.hlsl"

struct ConnectData
{
   float4 ssPos : TEXCOORD0;
   float3 vsRay : TEXCOORD1;
};

float4 main( ConnectData IN,
             uniform sampler2D prePassBuffer : register(S0),
             uniform sampler2D shadowMap     : register(S1),
             uniform float3 lightPosition,
             uniform float4 lightColor,
             uniform float  lightBrightness,
             uniform float  lightRange,
             uniform float2 lightAttenuation,
             uniform float4 vsFarPlane,
             uniform float4 lightParams,
             uniform float  shadowSoftness,
             uniform float4x4 viewToLightProj ) : COLOR0
{
   float2 uv = screenCoord( IN.ssPos );
   float4 normalDepth = prepassUncondition( prePassBuffer, uv );
   // Nothing was drawn here: the sky.
   if ( normalDepth.w > 0.9999 )
      return float4( 0.0, 0.0, 0.0, 0.0 );
   float3 viewPos = viewPositionAt( IN.vsRay, normalDepth.w, vsFarPlane );
   float3 toLight = lightPosition - viewPos;
   float dist = length( toLight );
   if ( dist >= lightRange )
      return float4( 0.0, 0.0, 0.0, 0.0 );
   toLight /= dist;

   float nDotL = saturate( dot( toLight, normalDepth.xyz ) );
   float attenuation = distanceFalloff( dist, lightRange, lightAttenuation );
   float shadowed = 1.0;
#ifndef NO_SHADOW
   float3 lightToPoint = mul( viewToLightProj, float4( viewPos, 1.0 ) ).xyz;
   shadowed = shadowParaboloid( shadowMap, lightToPoint, lightRange, shadowSoftness );
#endif
   float NL_att = nDotL * attenuation * shadowed;
   float specular = deferredSpecular( toLight, normalDepth.xyz, viewPos ) * NL_att;
   return lightinfoCondition( lightColor.rgb * lightBrightness, NL_att, specular, float4( 0.0, 0.0, 0.0, 0.0 ) );
}
