// Water surfaces' colour. Above the water the planar reflection (or the
// sky's cube map when the reflection cannot be used) mixes with the body of
// the water by the fresnel term, and the sun leaves its highlight. With
// advanced lighting the body is what lies under the surface, refracted and
// fogged by the water's depth from the G-buffer, with foam in the shallows;
// with basic lighting (BASIC_LIGHTING) it is the base colour, laid over the
// ground as clear as the water's clarity. Seen from below (UNDERWATER) the
// surface shows the world above it, tinted by the water.
#include "shaders/common/quenor.hlsl"
#ifndef BASIC_LIGHTING
#include "shadergen:/autogenConditioners.h"
#endif

struct ConnectData
{
   float4 rippleUV01 : TEXCOORD0;
   float4 rippleUV2  : TEXCOORD1;
   float4 foamUV     : TEXCOORD2;
   float4 posScreen  : TEXCOORD3;
   float3 worldPos   : TEXCOORD4;
   float3 waveNormal : TEXCOORD5;
};

// A ripple's normal turned from its texture's axes into the water's.
float2 rippleTurn( float3 sample, float4 rotation )
{
   float2 n = sample.xy * 2.0 - 1.0;
   return float2( dot( n, rotation.xz ), dot( n, rotation.yw ) );
}

float4 main( ConnectData IN,
             uniform sampler2D bumpMap     : register(S0),
             uniform sampler2D reflectMap  : register(S1),
             uniform sampler2D refractBuff : register(S2),
             uniform samplerCUBE skyMap    : register(S3),
             uniform sampler2D foamMap     : register(S4),
             uniform sampler2D prepassTex  : register(S5),
             uniform float3 eyePosWorld : register(C0),
             uniform float4 rippleMagnitude : register(C1),
             uniform float4 rippleMat[3] : register(C2),
             uniform float4 baseColor : register(C5),
             uniform float4 miscParams : register(C6),
             uniform float4 reflectParams : register(C7),
             uniform float3 ambientColor : register(C8),
             uniform float3 inLightVec : register(C9),
             uniform float4 specularParams : register(C10),
             uniform float2 fogParams : register(C11),
             uniform float farPlaneDist : register(C12),
             uniform float2 wetnessParams : register(C13),
             uniform float3 distortionParams : register(C14),
             uniform float reflectivity : register(C15),
             uniform float4 foamParams : register(C16),
             uniform float4 rtParams2 : register(C17),
             uniform float4 rtParams5 : register(C18) ) : COLOR0
{
   // The ripples bend the surface's normal; overall magnitude scales them.
   float2 bend = rippleTurn( tex2D( bumpMap, IN.rippleUV01.xy ).xyz, rippleMat[0] ) * rippleMagnitude.x +
                 rippleTurn( tex2D( bumpMap, IN.rippleUV01.zw ).xyz, rippleMat[1] ) * rippleMagnitude.y +
                 rippleTurn( tex2D( bumpMap, IN.rippleUV2.xy ).xyz, rippleMat[2] ) * rippleMagnitude.z;
   bend *= rippleMagnitude.w;
   float3 normal = normalize( IN.waveNormal + float3( bend, 0.0 ) );

   float3 toEye = eyePosWorld - IN.worldPos;
   float eyeDist = length( toEye );
   toEye /= max( eyeDist, 0.0001 );
   // The reflection is drawn for this view alone; the picture behind the
   // surface and the depth are of the whole target the view draws into,
   // which may hold more than the view (an editor's panels beside it).
   float2 screen = IN.posScreen.xy / IN.posScreen.w * float2( 0.5, -0.5 ) + 0.5;
#ifndef BASIC_LIGHTING
   float2 behindUV = viewportCoordToRenderTarget( IN.posScreen, rtParams2 );
#endif
   // Distortion grows from where the surface meets the near plane and
   // stops at its end distance.
   float distortScale = saturate( ( eyeDist - distortionParams.x ) / max( distortionParams.y, 0.001 ) );
   float2 distortion = bend * 0.05 * ( 1.0 - distortScale * 0.5 );
   float3 body = baseColor.rgb * ambientColor;

#ifdef UNDERWATER
   // Seen from below, the surface lets the world above through, tinted.
   float4 above = float4( baseColor.rgb, 1.0 );
#ifndef BASIC_LIGHTING
   above = tex2D( refractBuff, behindUV + distortion );
#endif
   float3 colour = lerp( above.rgb, body, 0.5 );
   return hdrEncode( float4( colour, 1.0 ) );
#else
   float4 reflection = tex2D( reflectMap, screen + distortion );
   if ( reflectParams.w > 0.5 )
   {
      float3 dir = reflect( -toEye, normal );
      reflection = texCUBE( skyMap, float3( dir.x, dir.z, dir.y ) );
   }
   float facing = saturate( dot( toEye, normal ) );
   float fresnel = miscParams.x + ( 1.0 - miscParams.x ) * pow( 1.0 - facing, miscParams.y );
   float mirror = saturate( fresnel * reflectivity * 2.0 );
   float3 toLight = -inLightVec;
   float specular = pow( saturate( dot( reflect( -toEye, normal ), toLight ) ), specularParams.w );

#ifdef BASIC_LIGHTING
   // Clarity is how much of the ground shows through where the eye looks
   // straight in; the reflection covers the rest.
   float3 colour = lerp( body, reflection.rgb, mirror );
   float alpha = lerp( 1.0 - miscParams.z, 1.0, mirror );
   colour += specularParams.rgb * specular;
   return hdrEncode( float4( colour, saturate( alpha + specular ) ) );
#else
   // What lies under the surface, fogged by the water between.
   float2 depthUV = viewportCoordToRenderTarget( IN.posScreen, rtParams5 );
   float sceneDepth = prepassUncondition( prepassTex, depthUV + distortion ).w * farPlaneDist;
   float waterDepth = max( sceneDepth - IN.posScreen.w, 0.0 );
   float fog = 1.0 - exp( -fogParams.x * max( waterDepth - fogParams.y, 0.0 ) * 4.0 );
   float3 refraction = tex2D( refractBuff, behindUV + distortion * saturate( waterDepth ) ).rgb;
   // Ground under shallow water looks wet: darker down to the wet depth.
   refraction *= lerp( 1.0, wetnessParams.y, saturate( waterDepth / max( wetnessParams.x, 0.001 ) ) );
   float3 under = lerp( refraction, body, saturate( fog ) );
   // Foam gathers where the water is shallow.
   float foam = ( tex2D( foamMap, IN.foamUV.xy ).r + tex2D( foamMap, IN.foamUV.zw ).r ) * 0.5;
   foam *= foamParams.x * saturate( 1.0 - waterDepth / max( foamParams.y, 0.001 ) );
   under = lerp( under, ambientColor * lerp( 1.0, 1.5, foamParams.z ), saturate( foam ) );
   float3 colour = lerp( under, reflection.rgb, mirror );
   colour += specularParams.rgb * specular;
   return hdrEncode( float4( colour, 1.0 ) );
#endif
#endif
}
