// Water surfaces (blocks, planes and rivers): the grid undulated by three
// waves that die out with the distance from the eye, the three ripple and
// two foam texture coordinates scrolled over time, and the position on the
// screen for the reflection, refraction and depth lookups.
struct VertData
{
   float3 position      : POSITION;
   float3 normal        : NORMAL;
   float2 undulateData  : TEXCOORD0;
   float4 horizonFactor : TEXCOORD1;
};

struct ConnectData
{
   float4 hpos       : POSITION;
   float4 rippleUV01 : TEXCOORD0;
   float4 rippleUV2  : TEXCOORD1;   // xy the third ripple, z the skirt
   float4 foamUV     : TEXCOORD2;
   float4 posScreen  : TEXCOORD3;
   float3 worldPos   : TEXCOORD4;
   float3 waveNormal : TEXCOORD5;
};

ConnectData main( VertData IN,
                  uniform float4x4 modelview : register(C0),
                  uniform float4x4 modelMat : register(C4),
                  uniform float3 eyePosWorld : register(C8),
                  uniform float elapsedTime : register(C9),
                  uniform float2 rippleDir[3] : register(C10),
                  uniform float3 rippleSpeed : register(C13),
                  uniform float2 rippleTexScale[3] : register(C14),
                  uniform float2 waveDir[3] : register(C17),
                  uniform float2 waveData[3] : register(C20),
                  uniform float undulateMaxDist : register(C23),
                  uniform float4 foamDir : register(C24),
                  uniform float2 foamSpeed : register(C25),
                  uniform float4 foamTexScale : register(C26) )
{
   ConnectData OUT;
   float3 worldPos = mul( modelMat, float4( IN.position, 1.0 ) ).xyz;
   // Waves: waveDir's length is their frequency per metre, waveData their
   // speed and height.
   float fade = saturate( 1.0 - length( worldPos - eyePosWorld ) / max( undulateMaxDist, 0.001 ) );
   float height = 0.0;
   float2 slope = float2( 0.0, 0.0 );
   for ( int i = 0; i < 3; i++ )
   {
      float phase = dot( IN.undulateData, waveDir[i] ) + elapsedTime * waveData[i].x;
      height += sin( phase ) * waveData[i].y;
      slope += cos( phase ) * waveData[i].y * waveDir[i];
   }
   float3 position = IN.position + IN.normal * ( height * fade );
   float3 normal = normalize( mul( modelMat, float4( IN.normal, 0.0 ) ).xyz );
   OUT.waveNormal = normalize( normal + float3( -slope * fade, 0.0 ) );
   OUT.worldPos = mul( modelMat, float4( position, 1.0 ) ).xyz;
   OUT.hpos = mul( modelview, float4( position, 1.0 ) );
   OUT.posScreen = OUT.hpos;

   float2 at = IN.undulateData;
   OUT.rippleUV01 = float4( at * rippleTexScale[0] + rippleDir[0] * elapsedTime * rippleSpeed.x,
                            at * rippleTexScale[1] + rippleDir[1] * elapsedTime * rippleSpeed.y );
   OUT.rippleUV2 = float4( at * rippleTexScale[2] + rippleDir[2] * elapsedTime * rippleSpeed.z,
                           IN.horizonFactor.x, 0.0 );
   OUT.foamUV = float4( at * foamTexScale.xy + foamDir.xy * elapsedTime * foamSpeed.x,
                        at * foamTexScale.zw + foamDir.zw * elapsedTime * foamSpeed.y );
   return OUT;
}
