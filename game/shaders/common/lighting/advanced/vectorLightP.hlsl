// The sun into the light buffer over the whole screen: its colour by the
// angle of the surface, in its split shadow map, plus the scene's ambient
// light, so that nothing the sun misses is black.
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
             uniform float3 lightDirection : register(C0),
             uniform float4 lightColor : register(C1),
             uniform float lightBrightness : register(C2),
             uniform float4 lightAmbient : register(C3),
             uniform float shadowSoftness : register(C4),
             uniform float4 scaleX : register(C5),
             uniform float4 scaleY : register(C6),
             uniform float4 offsetX : register(C7),
             uniform float4 offsetY : register(C8),
             uniform float4 atlasXOffset : register(C9),
             uniform float4 atlasYOffset : register(C10),
             uniform float2 atlasScale : register(C11),
             uniform float4x4 viewToLightProj : register(C12),
             uniform float4 farPlaneScalePSSM : register(C16),
             uniform float4 rtParams0 : register(C20) ) : COLOR0
{
   float2 uv = screenCoord( IN.ssPos, rtParams0 );
   float4 normalDepth = prepassUncondition( prePassBuffer, uv );
   if ( normalDepth.w > 0.9999 )
      return float4( 0.0, 0.0, 0.0, 0.0 );
   float3 viewPos = IN.vsRay * normalDepth.w;
   float3 toLight = -lightDirection;
   float nDotL = saturate( dot( toLight, normalDepth.xyz ) );
   float shadowed = 1.0;
#ifndef NO_SHADOW
   // The first split whose part of the map holds the point.
   float4 lightProj = mul( viewToLightProj, float4( viewPos, 1.0 ) );
   float2 p = lightProj.xy / lightProj.w;
   float4 splitX = p.x * scaleX + offsetX;
   float4 splitY = p.y * scaleY + offsetY;
   float4 inside = ( abs( splitX ) < 1.0 ) * ( abs( splitY ) < 1.0 );
   float4 first = inside * float4( 1.0, 1.0 - inside.x, ( 1.0 - inside.x ) * ( 1.0 - inside.y ),
                                   ( 1.0 - inside.x ) * ( 1.0 - inside.y ) * ( 1.0 - inside.z ) );
   if ( dot( first, 1.0 ) > 0.5 )
   {
      float2 split = float2( dot( first, splitX ), dot( first, splitY ) );
      float2 atlasOffset = float2( dot( first, atlasXOffset ), dot( first, atlasYOffset ) );
      // Each split's map holds the depth over its own far plane, nearer
      // than the light projection's: the split's scale takes the depth there.
      float depth = lightProj.z / lightProj.w * dot( first, farPlaneScalePSSM );
      shadowed = shadowProjected( shadowMap, float4( split, depth, 1.0 ), 1.0, atlasOffset, atlasScale,
                                  shadowSoftness );
   }
#endif
   float NL_att = nDotL * shadowed;
   float specular = deferredSpecular( toLight, normalDepth.xyz, viewPos ) * NL_att;
   float3 colour = lightColor.rgb * lightBrightness * NL_att + lightAmbient.rgb;
   return lightinfoCondition( colour, 1.0, specular, float4( 0.0, 0.0, 0.0, 0.0 ) );
}
