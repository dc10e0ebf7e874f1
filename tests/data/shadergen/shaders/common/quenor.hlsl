// Test fixture: the shared helpers generated shaders call, with the
// argument lists the features call them with.
#ifndef _QUENOR_HLSL_
#define _QUENOR_HLSL_

// The fraction of the surface colour left after the scene fog: 1 near the
// eye, falling off exponentially past the offset.
float computeSceneFog( float3 eyePos, float3 worldPos, float fogDensity, float fogDensityOffset,
                       float fogHeightFalloff )
{
   float f = length( worldPos - eyePos ) - fogDensityOffset;
   return exp( -fogDensity * max( f, 0.0 ) );
}

// Shifts a texture coordinate along the tangent-space view vector by the
// height in the normal map's alpha.
float2 parallaxOffset( sampler2D texMap, float2 texCoord, float3 negViewTS, float depthScale )
{
   float depth = tex2D( texMap, texCoord ).a;
   return ( depth - 0.5 ) * depthScale * negViewTS.xy;
}

// The same for DXT-compressed normal maps, which keep the height in red.
float2 parallaxOffsetDxtnm( sampler2D texMap, float2 texCoord, float3 negViewTS, float depthScale )
{
   float depth = tex2D( texMap, texCoord ).r;
   return ( depth - 0.5 ) * depthScale * negViewTS.xy;
}

// Drops pixels in a screen-space pattern as visibility falls.
void fizzle( float2 vpos, float visibility )
{
   clip( visibility - frac( dot( vpos, float2( 0.5, 0.25 ) ) ) );
}

// The frame goes to the screen as it is written.
float4 hdrEncode( float4 sample )
{
   return sample;
}

#endif
