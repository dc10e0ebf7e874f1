// The sky box: a cube of half-size 1 around the camera. The cube map is
// sampled along the direction from the camera to each point of the box.
struct VertData
{
   float3 position : POSITION;
   float3 normal   : NORMAL;
   float2 texCoord : TEXCOORD0;
};

struct ConnectData
{
   float4 hpos : POSITION;
   float3 dir  : TEXCOORD0;
};

ConnectData main( VertData IN, uniform float4x4 modelview : register(C0) )
{
   ConnectData OUT;
   OUT.hpos = mul( modelview, float4( IN.position, 1.0 ) );
   OUT.dir = IN.position;
   return OUT;
}
