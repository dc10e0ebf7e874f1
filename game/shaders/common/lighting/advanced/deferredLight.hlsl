// What the advanced lighting's light shaders share: reading the G-buffer
// through its conditioner, rebuilding the pixel's view-space position and
// writing the light buffer through its conditioner. The conditioners' names
// come as macros (prepassUncondition, lightinfoCondition) with the file
// the shader generator writes them to.
#ifndef _DEFERRED_LIGHT_HLSL_
#define _DEFERRED_LIGHT_HLSL_

#include "shadergen:/autogenConditioners.h"
#include "shaders/common/quenor.hlsl"
#include "shaders/common/lighting.hlsl"

// The texture coordinate of the screen position the volume covers, inside
// the part of the G-buffer the view drew (rtParams: its left, top, width and
// height as fractions of the buffer; a view narrower than the window fills
// only part of it).
float2 screenCoord( float4 ssPos, float4 rtParams )
{
   float2 uv = ( ssPos.xy / ssPos.w + 1.0 ) * 0.5;
   uv.y = 1.0 - uv.y;
   return uv * rtParams.zw + rtParams.xy;
}

// The view-space point of depth (a fraction of the far distance, along the
// view's forward axis, y) on the ray through the view-space point rayPoint.
float3 viewPositionAt( float3 rayPoint, float depth, float farDist )
{
   float forward = abs( rayPoint.y ) > 1e-6 ? rayPoint.y : 1e-6;
   return rayPoint * ( depth * farDist / forward );
}

// The surface under a light volume's pixel: its view-space normal and
// point. False where nothing was drawn (the sky).
bool deferredSurface( sampler2D prePassBuffer, float4 rtParams, float4 ssPos, float3 vsRay, float farDist,
                      out float3 normal, out float3 viewPos )
{
   float4 normalDepth = prepassUncondition( prePassBuffer, screenCoord( ssPos, rtParams ) );
   normal = normalDepth.xyz;
   viewPos = viewPositionAt( vsRay, normalDepth.w, farDist );
   return normalDepth.w <= 0.9999;
}

// Highlights of the deferred lights: the reflection of the light about the
// normal against the way to the eye.
float deferredSpecular( float3 toLight, float3 normal, float3 viewPos )
{
   float3 toEye = normalize( -viewPos );
   return pow( saturate( dot( reflect( -toLight, normal ), toEye ) ), AL_ConstantSpecularPower );
}

// The distance falloff of point and spot lights: the forward lighting's
// smooth fade to none at the range, over the attenuation terms (linear and
// square, per metre).
float distanceFalloff( float dist, float range, float2 attenuation )
{
   float window = saturate( 1.0 - ( dist * dist ) / ( range * range ) );
   return window * window / ( 1.0 + attenuation.x * dist + attenuation.y * dist * dist );
}

#endif
