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
             uniform float3 lightPosition : register(C0),
             uniform float4 lightColor : register(C1),
             uniform float lightBrightness : register(C2),
             uniform float lightRange : register(C3),
             uniform float2 lightAttenuation : register(C4),
             uniform float4 zNearFarInvNearFar : register(C5),
             uniform float4 lightParams : register(C6),
             uniform float shadowSoftness : register(C7),
             uniform float4x4 viewToLightProj : register(C8),
             uniform float4 rtParams0 : register(C20) ) : COLOR0
{
   float3 normal;
   float3 viewPos;
   if ( !deferredSurface( prePassBuffer, rtParams0, IN.ssPos, IN.vsRay, zNearFarInvNearFar.y, normal, viewPos ) )
      return float4( 0.0, 0.0, 0.0, 0.0 );
   float3 toLight = lightPosition - viewPos;
   float dist = length( toLight );
   if ( dist >= lightRange )
      return float4( 0.0, 0.0, 0.0, 0.0 );
   toLight /= dist;

   float nDotL = saturate( dot( toLight, normal ) );
   float attenuation = distanceFalloff( dist, lightRange, lightAttenuation );
   float shadowed = 1.0;
#ifndef NO_SHADOW
   float3 lightToPoint = mul( viewToLightProj, float4( viewPos, 1.0 ) ).xyz;
   shadowed = shadowParaboloid( shadowMap, lightToPoint, lightRange, shadowSoftness );
#endif
   float NL_att = nDotL * attenuation * shadowed;
   float specular = deferredSpecular( toLight, normal, viewPos ) * NL_att;
   return lightinfoCondition( lightColor.rgb * lightBrightness, NL_att, specular, float4( 0.0, 0.0, 0.0, 0.0 ) );
}
