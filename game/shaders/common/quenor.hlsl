// Helpers the generated shaders call, with the argument lists the shader
// features call them with.
#ifndef _QUENOR_HLSL_
#define _QUENOR_HLSL_

// The fraction of the surface colour left after the scene fog: 1 near the
// eye, falling off exponentially past the offset and with height.
float computeSceneFog( float3 eyePos, float3 worldPos, float fogDensity, float fogDensityOffset,
                       float fogHeightFalloff )
{
   float f = length( worldPos - eyePos ) - fogDensityOffset;
   float h = 1.0 - ( worldPos.z * fogHeightFalloff );
   return exp( -fogDensity * max( f, 0.0 ) * saturate( h ) );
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

// Drops pixels in a screen-space pattern as visibility falls, so a fading
// opaque object needs no sorting.
void fizzle( float2 vpos, float visibility )
{
   clip( visibility - frac( dot( vpos, float2( 0.5, 0.25 ) ) ) );
}

// The colour a shader writes into the frame. The frame is an 8-bit target
// that goes to the screen as it is, with no pass after it to scale a
// compressed range back: the colour is kept as it is, so that a white
// surface under a white light shows white. The decode is its inverse.
float4 hdrEncode( float4 sample )
{
   return sample;
}

float4 hdrDecode( float4 sample )
{
   return sample;
}

// The texture coordinate of a clip-space position in a render target of
// the given viewport (offset in xy, size in zw, as fractions).
float2 viewportCoordToRenderTarget( float4 clipPos, float4 rtParams )
{
   float2 uv = ( clipPos.xy / clipPos.w + 1.0 ) * 0.5;
   uv.y = 1.0 - uv.y;
   return uv * rtParams.zw + rtParams.xy;
}

// Luminance weights of the light buffer.
static const float3 LUMINANCE_VECTOR = float3( 0.3576, 0.7152, 0.1192 );

#endif
