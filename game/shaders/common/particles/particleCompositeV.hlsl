// The quad that lays the off-screen particle target over the screen: each
// corner is a (u, v) pair in the colour's red and green, placed over the
// part of the screen the particles cover (screenRect: corner and size in
// clip space).
struct VertIn
{
   float4 uvCoord : COLOR0;
};

struct VertOut
{
   float4 hpos       : POSITION;
   float4 offscreenPos : TEXCOORD0;
};

VertOut main( VertIn IN, uniform float4 screenRect : register(C0) )
{
   VertOut OUT;
   float2 corner = IN.uvCoord.xy;
   OUT.hpos = float4( screenRect.xy + corner * screenRect.zw, 0.0, 1.0 );
   OUT.offscreenPos = OUT.hpos;
   return OUT;
}
