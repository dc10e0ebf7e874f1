// Particles: camera-facing quads already built on the processor, each corner
// with its colour and texture coordinate.
struct VertIn
{
   float3 pos   : POSITION;
   float4 color : COLOR0;
   float2 uv0   : TEXCOORD0;
};

struct VertOut
{
   float4 hpos  : POSITION;
   float4 color : TEXCOORD0;
   float2 uv0   : TEXCOORD1;
   float4 pos   : TEXCOORD2;
};

VertOut main( VertIn IN,
              uniform float4x4 modelViewProj   : register(C0),
              uniform float4x4 fsModelViewProj : register(C4) )
{
   VertOut OUT;
   OUT.hpos = mul( modelViewProj, float4( IN.pos, 1.0 ) );
   OUT.pos = mul( fsModelViewProj, float4( IN.pos, 1.0 ) );
   OUT.color = IN.color;
   OUT.uv0 = IN.uv0;
   return OUT;
}
