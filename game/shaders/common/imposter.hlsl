// The imposter: a quad standing in for a far shape, showing the picture of
// it taken from the direction nearest the eye's. The argument list is the
// one the imposter feature calls imposter_v with; the last three arguments
// are outputs.
//
// The pictures were taken by a camera that sat, in the shape's own frame
// (x right, y forward, z up), at elevation e and azimuth p (angles from the
// x axis towards y): row r of the 2P + 1 rows at e = -A + r A / P, with
// A = 90 degrees - polarAngle (one row at e = 0 when P is 0), column c of
// the E columns at p = -180 degrees + c 360 / E. The two pole pictures,
// when there are any, follow the rows: from above, then from below. Each
// picture is upright: its right runs level, its up leans back with the
// camera; its first row of pixels is its top.
#ifndef _IMPOSTER_HLSL_
#define _IMPOSTER_HLSL_

static const float IMPOSTER_PI = 3.14159265;

// The picture nearest the eye's direction, and where its camera sat
// (elevation, azimuth) in angles.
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
   float polar = polarAngle * IMPOSTER_PI / 180.0;
   float A = IMPOSTER_PI * 0.5 - polar;
   if ( poles > 0.5 && IMPOSTER_PI * 0.5 - abs( elevation ) < polar )
   {
      angles = float2( elevation > 0.0 ? IMPOSTER_PI * 0.5 : -IMPOSTER_PI * 0.5, -IMPOSTER_PI * 0.5 );
      return (int)( rows * E + ( elevation > 0.0 ? 0.0 : 1.0 ) + 0.5 );
   }
   float row = 0.0;
   if ( P > 0.0 )
      row = clamp( floor( P * ( 1.0 + elevation / max( A, 0.0001 ) ) + 0.5 ), 0.0, 2.0 * P );
   float column = floor( ( azimuth + IMPOSTER_PI ) * E / ( 2.0 * IMPOSTER_PI ) + 0.5 );
   column = column - E * floor( column / E );
   angles = float2( P > 0.0 ? -A + row * A / P : 0.0, -IMPOSTER_PI + column * 2.0 * IMPOSTER_PI / E );
   return (int)( row * E + column + 0.5 );
}

// One corner of the quad, laid in the picture's plane.
void imposter_corner( float3 center, float corner, float halfSize, float3 up, float3 right, float2 angles,
                      float4 uv, out float3 outPosition, out float2 outTexCoord,
                      out float3x3 outWorldToTangent )
{
   float3 forward = cross( up, right );
   float se = sin( angles.x ), ce = cos( angles.x );
   float sp = sin( angles.y ), cp = cos( angles.y );
   float3 pictureRight = right * -sp + forward * cp;
   float3 pictureUp = right * ( -se * cp ) + forward * ( -se * sp ) + up * ce;
   // Corners 0 to 3 go round the quad from its bottom left: bottom right,
   // top right, top left, so that the triangles (0, 1, 2) and (2, 3, 0)
   // cover it.
   float2 sides = float2( abs( corner - 1.5 ) < 1.0 ? 1.0 : -1.0, corner > 1.5 ? 1.0 : -1.0 );
   outPosition = center + ( pictureRight * sides.x + pictureUp * sides.y ) * halfSize;
   outTexCoord = uv.xy + float2( sides.x * 0.5 + 0.5, 0.5 - sides.y * 0.5 ) * uv.zw;
   outWorldToTangent = float3x3( pictureRight, pictureUp, cross( pictureRight, pictureUp ) );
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
      imposter_corner( center, corner, halfSize, up, right, imposterAngles, uvs[ min( imposterPicture, 63 ) ], \
                       outPosition, outTexCoord, outWorldToTangent ); \
   }

#endif
