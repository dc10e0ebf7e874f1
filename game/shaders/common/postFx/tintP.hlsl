// The showcase's post effect: the picture warmed a little towards the
// edges of the screen.
float4 main( float2 uv : TEXCOORD0, uniform sampler2D backBuffer : register(S0) ) : COLOR0
{
   float4 c = tex2D( backBuffer, uv );
   float2 d = uv - 0.5;
   float edge = saturate( dot( d, d ) * 2.0 );
   return float4( c.rgb * ( 1.0 - 0.25 * edge ) + float3( 0.03, 0.02, 0.0 ) * edge, 1.0 );
}
