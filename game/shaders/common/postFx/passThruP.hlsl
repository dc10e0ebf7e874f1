// One texture copied to the target.
float4 main( float2 uv : TEXCOORD0, uniform sampler2D inputTex : register(S0) ) : COLOR0
{
   return tex2D( inputTex, uv );
}
