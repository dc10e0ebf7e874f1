// Test fixture: the ground-cover vertex step with the argument list the
// foliage feature calls it with. It only fades by the eye distance.
void foliageProcessVert( inout float3 position, inout float4 diffuse, inout float2 texCoord,
                         inout float3 normal, inout float3 T, float3 eyePos )
{
   float fade = saturate( 1.0 - length( position - eyePos ) * 0.001 );
   diffuse.a *= fade;
   T = normalize( cross( normal, float3( 0.0, 0.0, 1.0 ) ) );
}
