// Forward lighting of up to four lights at once, as the real-time lighting
// feature calls it. Lights come in structure-of-arrays form: x, y and z of
// the four positions (and spot directions) in one float4 each. The sun is
// one of the four, placed far along its direction with a range that keeps
// it unattenuated; a point light has a spot angle of -1, which opens its
// cone to the whole sphere.
#ifndef _LIGHTING_HLSL_
#define _LIGHTING_HLSL_

// The exponent scale of the deferred specular.
#define AL_ConstantSpecularPower 12.0f

void compute4LightsOf( float3 wsView, float3 wsPosition, float3 wsNormal, float4 shadowMask,
                       float4 lightPosX, float4 lightPosY, float4 lightPosZ, float4 invRadiusSq,
                       float4 color0, float4 color1, float4 color2, float4 color3,
                       float4 spotDirX, float4 spotDirY, float4 spotDirZ,
                       float4 spotAngle, float4 spotFalloff,
                       float specularPower, float4 specularColor,
                       out float4 outDiffuse, out float4 outSpecular )
{
   float4 xDelta = lightPosX - wsPosition.x;
   float4 yDelta = lightPosY - wsPosition.y;
   float4 zDelta = lightPosZ - wsPosition.z;
   float4 squareDists = xDelta * xDelta + yDelta * yDelta + zDelta * zDelta;
   float4 invDists = rsqrt( squareDists + 0.0001 );
   float4 nDotL = ( xDelta * wsNormal.x + yDelta * wsNormal.y + zDelta * wsNormal.z ) * invDists;

   // Smooth falloff to zero at the range.
   float4 falloff = saturate( 1.0 - squareDists * invRadiusSq );
   falloff *= falloff;

   // The cone: the angle between the spot's direction and the way to the
   // surface, full inside the inner angle, none past the outer.
   float4 cosAngle = -( xDelta * spotDirX + yDelta * spotDirY + zDelta * spotDirZ ) * invDists;
   float4 cone = saturate( ( cosAngle - spotAngle ) * min( spotFalloff, 1.0e6 ) );

   float4 lit = saturate( nDotL ) * falloff * cone * shadowMask;
   outDiffuse = float4( color0.rgb * lit.x + color1.rgb * lit.y + color2.rgb * lit.z + color3.rgb * lit.w, 1.0 );

   // Blinn-Phong highlights of the same lights.
   float4 hDotN = ( ( xDelta * invDists + wsView.x ) * wsNormal.x + ( yDelta * invDists + wsView.y ) * wsNormal.y +
                    ( zDelta * invDists + wsView.z ) * wsNormal.z ) * 0.5;
   float4 shine = pow( saturate( hDotN ), max( specularPower, 1.0 ) ) * ( lit > 0.0 );
   shine *= lit;
   outSpecular = float4( specularColor.rgb * ( shine.x + shine.y + shine.z + shine.w ), 0.0 );
}

// The array elements are handed on one by one: the OpenGL translation cannot
// pass uniform arrays to functions.
#define compute4Lights( wsView, wsPosition, wsNormal, shadowMask, inLightPos, inLightInvRadiusSq, \
                        inLightColor, inLightSpotDir, inLightSpotAngle, inLightSpotFalloff, \
                        specularPower, specularColor, outDiffuse, outSpecular ) \
   compute4LightsOf( wsView, wsPosition, wsNormal, shadowMask, inLightPos[0], inLightPos[1], inLightPos[2], \
                     inLightInvRadiusSq, inLightColor[0], inLightColor[1], inLightColor[2], inLightColor[3], \
                     inLightSpotDir[0], inLightSpotDir[1], inLightSpotDir[2], inLightSpotAngle, \
                     inLightSpotFalloff, specularPower, specularColor, outDiffuse, outSpecular )

#endif
