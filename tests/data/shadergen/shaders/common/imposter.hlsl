// Test fixture: the imposter billboard step with the argument list the
// imposter feature calls it with; the last three arguments are outputs.
void imposter_v( float3 center, float corner, float halfSize, float3 up, float3 right,
                 float fade, float flags, float lod, float uvCount, float3 eyePos,
                 float4 uvs[64], out float3 outPosition, out float2 outTexCoord,
                 out float3x3 outWorldToTangent )
{
   float2 sides = float2( fmod( corner, 2.0 ), floor( corner / 2.0 ) ) * 2.0 - 1.0;
   outPosition = center + ( right * sides.x + up * sides.y ) * halfSize;
   float4 uv = uvs[ (int)lod ];
   outTexCoord = uv.xy + ( sides * 0.5 + 0.5 ) * uv.zw;
   outWorldToTangent = float3x3( right, up, normalize( eyePos - center ) );
}
