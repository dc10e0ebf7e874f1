// The full-screen quad of the post effects: position and texture
// coordinate passed through.
struct VertIn
{
   float3 pos : POSITION;
   float2 uv  : TEXCOORD0;
   float3 ray : TEXCOORD1;
};

struct VertOut
{
   float4 hpos : POSITION;
   float2 uv   : TEXCOORD0;
};

VertOut main( VertIn IN )
{
   VertOut OUT;
   OUT.hpos = float4( IN.pos, 1.0 );
   OUT.uv = IN.uv;
   return OUT;
}
