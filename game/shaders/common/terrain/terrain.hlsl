// The layer blend the terrain's detail and macro features call. A layer
// texel holds the material ids of a square's four corners: blue this point,
// green the right neighbour, red the one below, alpha the diagonal one.
#ifndef _TERRAIN_HLSL_
#define _TERRAIN_HLSL_

// The weight of texId at layerCoord: the corners that carry it, blended
// bilinearly across the square.
float calcBlend( float texId, float2 layerCoord, float layerSize, float4 layerSample )
{
   float4 match = 1.0 - step( 0.5, abs( layerSample - texId ) );
   float2 f = frac( layerCoord * layerSize );
   float top = lerp( match.b, match.g, f.x );
   float bottom = lerp( match.r, match.a, f.x );
   return lerp( top, bottom, f.y );
}

#endif
