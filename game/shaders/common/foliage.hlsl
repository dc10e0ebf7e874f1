// The ground cover's billboards, expanded on the card. Each billboard is
// four equal vertices at the element's base; the colour's alpha carries the
// corner number (0 and 1 at the bottom, 2 and 3 at the top), the texture
// coordinate the element's signed width, its height, its type and, for the
// top corners, its wind amplitude. The cover sets the $gc_ constants below
// once a pass.
#ifndef _FOLIAGE_HLSL_
#define _FOLIAGE_HLSL_

// The constants stand at registers of their own, past those the generated
// shader's main numbers from zero: left to the compiler, globals beside
// explicitly numbered parameters may share their registers.
// The picture of each of the eight types in the cover's texture: u, v, width
// and height.
uniform float4 gc_typeRects[8] : register(C64);
// Fade start and end distances.
uniform float2 gc_fadeParams : register(C72);
// The wind direction, not normalised.
uniform float2 gc_windDir : register(C73);
// Gust length, gust phase (seconds times frequency) and strength.
uniform float3 gc_gustInfo : register(C74);
// Turbulence phase and strength.
uniform float2 gc_turbInfo : register(C75);
// The camera's right vector and the billboards' up vector.
uniform float3 gc_camRight : register(C76);
uniform float3 gc_camUp : register(C77);

void foliageProcessVert( inout float3 position, inout float4 diffuse, inout float4 texCoord,
                         inout float3 normal, inout float3 T, float3 eyePos )
{
   // Corner n: its side (-0.5 or 0.5; corners 0 and 3 on the right) and its
   // height (0 or 1; corners 2 and 3 at the top). The corners so placed
   // wind clockwise as the camera sees them: the billboard's front faces it.
   float corner = round( diffuse.a * 255.0 );
   float2 side = float2( abs( corner - 1.5 ) < 1.0 ? -0.5 : 0.5, corner >= 2.0 ? 1.0 : 0.0 );
   float width = texCoord.x;
   float height = texCoord.y;
   float4 rect = gc_typeRects[ (int)round( texCoord.z ) ];
   float windAmplitude = texCoord.w;

   // The wind bends the top corners along its direction: a slow gust over
   // the field plus a quick turbulence of each element.
   float gust = sin( gc_gustInfo.y + dot( position.xy, float2( 1.0, 1.0 ) ) / max( gc_gustInfo.x, 0.001 ) ) *
                gc_gustInfo.z;
   float turbulence = sin( gc_turbInfo.x + position.x * 3.1 + position.y * 1.7 ) * gc_turbInfo.y;
   float2 bend = gc_windDir * ( gust + turbulence ) * windAmplitude;

   position += gc_camRight * ( side.x * abs( width ) ) + gc_camUp * ( side.y * height );
   position.xy += bend;

   // A negative width mirrors the picture.
   float u = width < 0.0 ? 0.5 - side.x : side.x + 0.5;
   texCoord = float4( rect.x + u * rect.z, rect.y + ( 1.0 - side.y ) * rect.w, 0.0, 0.0 );

   // Billboards light as the ground they stand on.
   normal = float3( 0.0, 0.0, 1.0 );
   T = normalize( gc_camRight );

   float fadeLength = max( gc_fadeParams.y - gc_fadeParams.x, 0.001 );
   float fade = 1.0 - saturate( ( length( position - eyePos ) - gc_fadeParams.x ) / fadeLength );
   diffuse = float4( diffuse.rgb, fade );
}

#endif
