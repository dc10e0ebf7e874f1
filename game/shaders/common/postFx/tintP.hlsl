// The showcase's post effect: the picture warmed a little towards the
// edges of the screen.
float4 main( float2 uv : TEXCOORD0, uniform sampler2D backBuffer : register(S0),
             uniform float4 rtParams0 : register(C0) ) : COLOR0
{
   // The view's part of the window's copy.
   float4 c = tex2D( backBuffer, uv * rtParams0.zw + rtParams0.xy );
   float2 d = uv - 0.5;
   float edge = saturate( dot( d, d ) * 2.0 );
   return float4( c.rgb * ( 1.0 - 0.25 * edge ) + float3( 0.03, 0.02, 0.0 ) * edge, 1.0 );
}
