// The light volume of a point or spot light (a sphere or a cone scaled to
// the light's reach): its screen position and its view-space point, the ray
// the pixel shader rebuilds the lit surface along.
struct VertData
{
   float3 position : POSITION;
};

struct ConnectData
{
   float4 hpos  : POSITION;
   float4 ssPos : TEXCOORD0;
   float3 vsRay : TEXCOORD1;
};

ConnectData main( VertData IN,
                  uniform float4x4 modelview     : register(C0),
                  uniform float4x4 worldViewOnly : register(C4) )
{
   ConnectData OUT;
   OUT.hpos = mul( modelview, float4( IN.position, 1.0 ) );
   OUT.ssPos = OUT.hpos;
   OUT.vsRay = mul( worldViewOnly, float4( IN.position, 1.0 ) ).xyz;
   return OUT;
}
