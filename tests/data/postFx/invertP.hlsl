// The back buffer with its colours inverted.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D backBuffer : register(S0)) : COLOR0
{
   float4 c = tex2D(backBuffer, uv);
   return float4(1 - c.rgb, 1);
}
