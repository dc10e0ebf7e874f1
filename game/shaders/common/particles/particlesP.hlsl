// Particles: the texture times the particle's colour, premultiplied for the
// bin's blend. alphaFactor and alphaScale choose the blend style: normal
// keeps the alpha, additive writes none so the colour adds. With
// SOFTPARTICLES the particle fades where it nears the surface behind it.
#include "shaders/common/quenor.hlsl"
#ifdef SOFTPARTICLES
#include "shadergen:/autogenConditioners.h"
#endif

struct ConnectData
{
   float4 color : TEXCOORD0;
   float2 uv0   : TEXCOORD1;
   float4 pos   : TEXCOORD2;
};

float4 main( ConnectData IN,
             uniform sampler2D diffuseMap : register(S0),
             uniform sampler2D prepassTex : register(S1),
             uniform float oneOverSoftness : register(C0),
             uniform float oneOverFar : register(C1),
             uniform float alphaFactor : register(C2),
             uniform float alphaScale : register(C3),
             uniform float4 prePassTargetParams : register(C4) ) : COLOR0
{
   float softBlend = 1.0;
#ifdef SOFTPARTICLES
   float2 tc = viewportCoordToRenderTarget( IN.pos, prePassTargetParams );
   float sceneDepth = prepassUncondition( prepassTex, tc ).w;
   float depth = IN.pos.w * oneOverFar;
   softBlend = saturate( ( sceneDepth - depth ) * oneOverSoftness );
#endif
   float4 diffuse = tex2D( diffuseMap, IN.uv0 );
   float4 colour = diffuse * IN.color * softBlend;
   return hdrEncode( float4( colour.rgb * colour.a * alphaFactor + colour.rgb * ( 1.0 - alphaFactor ),
                             colour.a * alphaScale ) );
}
