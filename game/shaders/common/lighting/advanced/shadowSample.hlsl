// Shadow tests of the advanced lights. The light's shadow map holds the
// depth in the light's projection; a point in view space is taken there by
// viewToLightProj. The shadow macros the light bin sets choose the kind:
// NO_SHADOW draws unshadowed, SHADOW_PARABOLOID, SHADOW_DUALPARABOLOID,
// SHADOW_DUALPARABOLOID_SINGLE_PASS and SHADOW_CUBE the point light's
// kinds, none of them a spot light's single map or the sun's split one.
#ifndef _SHADOW_SAMPLE_HLSL_
#define _SHADOW_SAMPLE_HLSL_

// One depth comparison with a small bias against self-shadowing acne.
float shadowCompare( sampler2D shadowMap, float2 uv, float depth )
{
   float occluder = tex2D( shadowMap, uv ).r;
   return depth - 0.0004 <= occluder ? 1.0 : 0.0;
}

// Four taps around uv, a softness apart, when SOFTSHADOW is set.
float shadowFiltered( sampler2D shadowMap, float2 uv, float depth, float softness )
{
#ifdef SOFTSHADOW
   float sum = shadowCompare( shadowMap, uv + float2( -softness, -softness ), depth );
   sum += shadowCompare( shadowMap, uv + float2( softness, -softness ), depth );
   sum += shadowCompare( shadowMap, uv + float2( -softness, softness ), depth );
   sum += shadowCompare( shadowMap, uv + float2( softness, softness ), depth );
   return sum * 0.25;
#else
   return shadowCompare( shadowMap, uv, depth );
#endif
}

// A projected map (spot lights and each split of the sun's): the point's
// projection in [-1, 1] to the map's part (atlas offset and scale).
float shadowProjected( sampler2D shadowMap, float4 lightProj, float lightRange, float2 atlasOffset,
                       float2 atlasScale, float softness )
{
   float3 p = lightProj.xyz / lightProj.w;
   if ( any( abs( p.xy ) > 1.0 ) )
      return 1.0;
   float2 uv = ( p.xy * float2( 0.5, -0.5 ) + 0.5 ) * atlasScale + atlasOffset;
   return shadowFiltered( shadowMap, uv, saturate( p.z ), softness );
}

// A paraboloid map of a point light, of the hemisphere the point lies in
// (two side by side for the dual kinds).
float shadowParaboloid( sampler2D shadowMap, float3 lightToPoint, float lightRange, float softness )
{
   float dist = length( lightToPoint );
   float3 d = lightToPoint / max( dist, 1e-4 );
#if defined( SHADOW_DUALPARABOLOID ) || defined( SHADOW_DUALPARABOLOID_SINGLE_PASS )
   float back = d.y < 0.0 ? 1.0 : 0.0;
   d.y = abs( d.y );
   float2 uv = d.xz / ( 1.0 + d.y );
   uv = ( uv * float2( 0.5, -0.5 ) + 0.5 ) * float2( 0.5, 1.0 ) + float2( back * 0.5, 0.0 );
#else
   if ( d.y < 0.0 )
      return 1.0;
   float2 uv = d.xz / ( 1.0 + d.y ) * float2( 0.5, -0.5 ) + 0.5;
#endif
   return shadowFiltered( shadowMap, uv, saturate( dist / lightRange ), softness );
}

#endif
