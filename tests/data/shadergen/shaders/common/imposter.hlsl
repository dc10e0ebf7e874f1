// Test fixture: the imposter billboard step with the argument list the
// imposter feature calls it with; the last three arguments are outputs.
// The picture table is indexed where the call is made: handing the whole
// uniform array to a function copies it, which the shader translator cannot
// do for constants kept in registers.
void imposter_corner( float3 center, float corner, float halfSize, float3 up, float3 right,
                      float fade, float flags, float lod, float uvCount, float3 eyePos,
                      float4 uv, out float3 outPosition, out float2 outTexCoord,
                      out float3x3 outWorldToTangent )
{
   // Corners 0 to 3 go round the quad from its bottom left: bottom right,
   // top right, top left, so that the triangles (0, 1, 2) and (2, 3, 0)
   // cover it.
   float2 sides = float2( abs( corner - 1.5 ) < 1.0 ? 1.0 : -1.0, corner > 1.5 ? 1.0 : -1.0 );
   outPosition = center + ( right * sides.x + up * sides.y ) * halfSize;
   outTexCoord = uv.xy + ( sides * 0.5 + 0.5 ) * uv.zw;
   outWorldToTangent = float3x3( right, up, normalize( eyePos - center ) );
}

#define imposter_v( center, corner, halfSize, up, right, fade, flags, lod, uvCount, eyePos, uvs, \
                    outPosition, outTexCoord, outWorldToTangent ) \
   imposter_corner( center, corner, halfSize, up, right, fade, flags, lod, uvCount, eyePos, \
                    uvs[ (int)( lod ) ], outPosition, outTexCoord, outWorldToTangent )
