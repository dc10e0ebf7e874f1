// The imposter: a quad standing in for a far shape, showing the picture of
// it taken from the direction nearest the eye's. The argument list is the
// one the imposter feature calls imposter_v with; the last three arguments
// are outputs.
//
// Each picture shows the shape turned by X(a) Z(b) (rotations about x and
// z) to a camera below it that looks up the z axis, its right along -x and
// its up along y. In the shape's own frame (x right, y forward, z up) that
// camera sat towards t = (-sin b sin a, cos b sin a, -cos a); the picture's
// right ran along (-cos b, -sin b, 0) and its up along
// (-sin b cos a, cos b cos a, sin a); its first row of pixels is its top.
// Row r of the 2P + 1 rows has a = A - r A / P, with A = 90 degrees -
// polarAngle (a = 0 in the one row when P is 0), column c of the E columns
// b = -90 degrees + c 360 / E: rows 0 to P were seen from elevation
// a - 90 degrees and azimuth b + 90 degrees, and the rows after them see
// the same directions with the picture turned over. The two pole pictures,
// when there are any, follow the rows: turned by -90 degrees about x, seen
// from -y, then by 90 degrees, seen from y.
#ifndef _IMPOSTER_HLSL_
#define _IMPOSTER_HLSL_

static const float IMPOSTER_PI = 3.14159265;

// The picture nearest the eye's direction, and the angles (a, b) of the
// turn it was taken with.
int imposter_picture( float3 center, float3 up, float3 right, float columns, float rows, float polarAngle,
                      float poles, float3 eyePos, out float2 angles )
{
   float3 forward = cross( up, right );
   float3 toEye = normalize( eyePos - center );
   float3 local = float3( dot( toEye, right ), dot( toEye, forward ), dot( toEye, up ) );
   float elevation = asin( clamp( local.z, -1.0, 1.0 ) );
   float azimuth = atan2( local.y, local.x );
   float E = max( columns, 1.0 );
   float P = max( ( rows - 1.0 ) * 0.5, 0.0 );
   float A = IMPOSTER_PI * 0.5 - polarAngle * IMPOSTER_PI / 180.0;
   float row = 0.0;
   if ( P > 0.0 )
      row = clamp( floor( ( A - IMPOSTER_PI * 0.5 - elevation ) * P / max( A, 0.0001 ) + 0.5 ), 0.0, P );
   float column = floor( azimuth * E / ( 2.0 * IMPOSTER_PI ) + 0.5 );
   column = column - E * floor( column / E );
   float a = P > 0.0 ? A - row * A / P : 0.0;
   float b = -IMPOSTER_PI * 0.5 + column * 2.0 * IMPOSTER_PI / E;
   angles = float2( a, b );
   int picture = (int)( row * E + column + 0.5 );
   if ( poles > 0.5 )
   {
      float seen = dot( float3( -sin( b ) * sin( a ), cos( b ) * sin( a ), -cos( a ) ), local );
      float first = rows * E;
      if ( -local.y > seen && -local.y >= local.y )
      {
         angles = float2( -IMPOSTER_PI * 0.5, 0.0 );
         picture = (int)( first + 0.5 );
      }
      else if ( local.y > seen )
      {
         angles = float2( IMPOSTER_PI * 0.5, 0.0 );
         picture = (int)( first + 1.5 );
      }
   }
   return picture;
}

// One corner of the quad. The quad faces the eye, the picture's up leaning
// neither way across it (or, where its up points at the eye, its right
// lying level); the normals keep the picture's own axes.
void imposter_corner( float3 center, float corner, float halfSize, float3 up, float3 right, float2 angles,
                      float3 eyePos, float4 uv, out float3 outPosition, out float2 outTexCoord,
                      out float3x3 outWorldToTangent )
{
   float3 forward = cross( up, right );
   float sa = sin( angles.x ), ca = cos( angles.x );
   float sb = sin( angles.y ), cb = cos( angles.y );
   float3 pictureRight = right * -cb + forward * -sb;
   float3 pictureUp = right * ( -sb * ca ) + forward * ( cb * ca ) + up * sa;
   float3 toward = right * ( -sb * sa ) + forward * ( cb * sa ) + up * -ca;
   float3 toEye = normalize( eyePos - center );
   float3 quadUp = pictureUp - toEye * dot( pictureUp, toEye );
   float3 quadRight;
   if ( dot( quadUp, quadUp ) > 0.0001 )
   {
      quadUp = normalize( quadUp );
      quadRight = cross( quadUp, toEye );
   }
   else
   {
      quadRight = normalize( pictureRight - toEye * dot( pictureRight, toEye ) );
      quadUp = cross( toEye, quadRight );
   }
   // Corners 0 to 3 go round the quad from its bottom left: bottom right,
   // top right, top left, so that the triangles (0, 1, 2) and (2, 3, 0)
   // cover it.
   float2 sides = float2( abs( corner - 1.5 ) < 1.0 ? 1.0 : -1.0, corner > 1.5 ? 1.0 : -1.0 );
   outPosition = center + ( quadRight * sides.x + quadUp * sides.y ) * halfSize;
   outTexCoord = uv.xy + float2( sides.x * 0.5 + 0.5, 0.5 - sides.y * 0.5 ) * uv.zw;
   // The normal map holds (1 - n) / 2 of the capture's world normal n in
   // red, green and alpha: read as 2 v - 1, that is the normal along the
   // picture's right, its down and the way towards its camera.
   outWorldToTangent = float3x3( pictureRight, -pictureUp, toward );
}

// The picture table is indexed here, where the call is made: handing the
// whole uniform array to a function copies it, which the shader translator
// cannot do for constants kept in registers.
#define imposter_v( center, corner, halfSize, up, right, columns, rows, polarAngle, poles, eyePos, uvs, \
                    outPosition, outTexCoord, outWorldToTangent ) \
   { \
      float2 imposterAngles; \
      int imposterPicture = imposter_picture( center, up, right, columns, rows, polarAngle, poles, eyePos, \
                                              imposterAngles ); \
      imposter_corner( center, corner, halfSize, up, right, imposterAngles, eyePos, \
                       uvs[ min( imposterPicture, 63 ) ], outPosition, outTexCoord, outWorldToTangent ); \
   }

#endif
