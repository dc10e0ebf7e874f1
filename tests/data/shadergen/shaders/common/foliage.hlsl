// Test fixture: the ground-cover vertex step with the argument list the
// foliage feature calls it with and the ground cover's vertex layout. The
// corner number (the colour's alpha) opens each billboard out along the
// camera vectors, sized by the texture coordinate's width and height and
// textured by its type's rectangle; the billboard stays fully visible.
float4 gc_typeRects[8];
float2 gc_fadeParams;
float2 gc_windDir;
float3 gc_gustInfo;
float2 gc_turbInfo;
float3 gc_camRight;
float3 gc_camUp;

void foliageProcessVert( inout float3 position, inout float4 diffuse, inout float4 texCoord,
                         inout float3 normal, inout float3 T, float3 eyePos )
{
   float corner = round( diffuse.a * 255.0 );
   float across = fmod( corner, 2.0 );
   float up = corner >= 2.0 ? 1.0 : 0.0;
   position += gc_camRight * ( across - 0.5 ) * texCoord.x + gc_camUp * up * texCoord.y;
   float4 rect = gc_typeRects[ (int)texCoord.z ];
   texCoord.xy = rect.xy + rect.zw * float2( across, 1.0 - up );
   diffuse.a = 1.0;
   T = gc_camRight;
}
