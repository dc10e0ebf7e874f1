// Shader texts the light material tests compile: a vertex shader that
// passes the position through, as light volumes and far-plane quads need.
#pragma once

namespace test
{
inline const char* const kPositionPassVertexShader = R"(struct VertData
{
   float3 position : POSITION;
};
struct ConnectData
{
   float4 hpos : POSITION;
};
ConnectData main(VertData IN)
{
   ConnectData OUT;
   OUT.hpos = float4(IN.position, 1);
   return OUT;
}
)";
} // namespace test
