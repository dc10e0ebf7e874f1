// The ground under a projected shadow darkened by the silhouette's cover;
// the blend multiplies what is there by the result.
struct ConnectData
{
   float2 texCoord : TEXCOORD0;
};

float4 main( ConnectData IN,
             uniform sampler2D inputTex : register(S0),
             uniform float4 shadowColor : register(C0) ) : COLOR0
{
   float cover = tex2D( inputTex, IN.texCoord ).a;
   return float4( lerp( float3( 1.0, 1.0, 1.0 ), float3( 0.45, 0.45, 0.5 ), cover ), 1.0 );
}
