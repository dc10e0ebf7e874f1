// One texture copied to the target, from the part of it the view drew
// (rtParams0: left, top, width and height as fractions of the texture).
float4 main( float2 uv : TEXCOORD0, uniform sampler2D inputTex : register(S0),
             uniform float4 rtParams0 : register(C0) ) : COLOR0
{
   return tex2D( inputTex, uv * rtParams0.zw + rtParams0.xy );
}
