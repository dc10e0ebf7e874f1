// Test fixture: four point lights with the argument list the real-time
// lighting calls; the last two arguments are the outputs. A macro hands
// the array elements on one by one, since the OpenGL translation cannot
// pass uniform arrays to functions.
#ifndef _LIGHTING_HLSL_
#define _LIGHTING_HLSL_

void compute4LightsOf( float3 wsView, float3 wsPosition, float3 wsNormal, float4 shadowMask,
                       float4 lightPosX, float4 lightPosY, float4 lightPosZ, float4 invRadiusSq,
                       float4 color0, float4 color1, float4 color2, float4 color3,
                       float specularPower, float4 specularColor,
                       out float4 outDiffuse, out float4 outSpecular )
{
   float4 xDelta = lightPosX - wsPosition.x;
   float4 yDelta = lightPosY - wsPosition.y;
   float4 zDelta = lightPosZ - wsPosition.z;
   float4 squareDists = xDelta * xDelta + yDelta * yDelta + zDelta * zDelta;
   float4 nDotL = ( xDelta * wsNormal.x + yDelta * wsNormal.y + zDelta * wsNormal.z ) * rsqrt( squareDists + 0.0001 );
   float4 lit = saturate( nDotL ) * saturate( 1.0 - squareDists * invRadiusSq ) * shadowMask;
   outDiffuse = float4( color0.rgb * lit.x + color1.rgb * lit.y + color2.rgb * lit.z + color3.rgb * lit.w, 1.0 );
   float4 shine = pow( lit, specularPower );
   outSpecular = float4( specularColor.rgb * ( shine.x + shine.y + shine.z + shine.w ), 0.0 );
}

#define compute4Lights( wsView, wsPosition, wsNormal, shadowMask, inLightPos, inLightInvRadiusSq, \
                        inLightColor, inLightSpotDir, inLightSpotAngle, inLightSpotFalloff, \
                        specularPower, specularColor, outDiffuse, outSpecular ) \
   compute4LightsOf( wsView, wsPosition, wsNormal, shadowMask, inLightPos[0], inLightPos[1], inLightPos[2], \
                     inLightInvRadiusSq, inLightColor[0], inLightColor[1], inLightColor[2], inLightColor[3], \
                     specularPower, specularColor, outDiffuse, outSpecular )

// The exponent scale of the deferred specular.
#define AL_ConstantSpecularPower 12.0f

#endif
