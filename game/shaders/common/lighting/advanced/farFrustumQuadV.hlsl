// The sun's quad over the whole screen: its corners are the far plane's
// corners, in view space in the normal, and the screen's corners in the
// texture coordinate.
struct VertData
{
   float3 position : POSITION;
   float3 normal   : NORMAL;
   float3 T        : TANGENT;
   float2 uv0      : TEXCOORD0;
};

struct ConnectData
{
   float4 hpos  : POSITION;
   float4 ssPos : TEXCOORD0;
   float3 vsRay : TEXCOORD1;
};

ConnectData main( VertData IN )
{
   ConnectData OUT;
   OUT.hpos = float4( IN.uv0, 0.0, 1.0 );
   OUT.ssPos = OUT.hpos;
   OUT.vsRay = IN.normal;
   return OUT;
}
