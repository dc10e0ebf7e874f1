main(uniform float4 c : register(C1)) { c
