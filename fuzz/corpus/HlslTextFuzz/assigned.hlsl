float4 main(uniform float v : register(C0)) : COLOR
{ v *= 2; v.x = v == 1 ? v : 0; return v; }
