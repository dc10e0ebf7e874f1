// A spot light into the light buffer: as a point light, inside its cone,
// full within the inner angle and fading out to the outer.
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
             uniform float3 lightDirection : register(C1),
             uniform float4 lightSpotParams : register(C2),
             uniform float4 lightColor : register(C3),
             uniform float lightBrightness : register(C4),
             uniform float lightRange : register(C5),
             uniform float2 lightAttenuation : register(C6),
             uniform float4 zNearFarInvNearFar : register(C7),
             uniform float shadowSoftness : register(C8),
             uniform float4x4 viewToLightProj : register(C9),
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

   // lightSpotParams: cos of half the outer angle, and how much wider the
   // cosine of half the inner one is.
   float cosAngle = dot( -toLight, lightDirection );
   float cone = saturate( ( cosAngle - lightSpotParams.x ) / max( lightSpotParams.y, 0.001 ) );
   float nDotL = saturate( dot( toLight, normal ) );
   float attenuation = distanceFalloff( dist, lightRange, lightAttenuation ) * cone;
   float shadowed = 1.0;
#ifndef NO_SHADOW
   float4 lightProj = mul( viewToLightProj, float4( viewPos, 1.0 ) );
   shadowed = shadowProjected( shadowMap, lightProj, lightRange, float2( 0.0, 0.0 ), float2( 1.0, 1.0 ),
                               shadowSoftness );
#endif
   float NL_att = nDotL * attenuation * shadowed;
   float specular = deferredSpecular( toLight, normal, viewPos ) * NL_att;
   return lightinfoCondition( lightColor.rgb * lightBrightness, NL_att, specular, float4( 0.0, 0.0, 0.0, 0.0 ) );
}
