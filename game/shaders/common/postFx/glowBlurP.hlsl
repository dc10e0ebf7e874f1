// The glow: the glow buffer blurred over a few texels and added to the
// picture by the effect's blend. The view drew into its own part of the
// buffer (rtParams0: left, top, width and height as fractions), which a
// view narrower than the window does not fill.
float4 main( float2 uv : TEXCOORD0,
             uniform sampler2D glowBuffer : register(S0),
             uniform float2 oneOverTargetSize : register(C0),
             uniform float4 rtParams0 : register(C1) ) : COLOR0
{
   uv = uv * rtParams0.zw + rtParams0.xy;
   float4 sum = float4( 0.0, 0.0, 0.0, 0.0 );
   for ( int y = -2; y <= 2; y++ )
      for ( int x = -2; x <= 2; x++ )
         sum += tex2D( glowBuffer, uv + float2( x, y ) * oneOverTargetSize * 2.0 );
   return sum / 25.0;
}
