// A projected shadow: the decal clipped to the ground under the caster,
// textured with the caster's silhouette as seen from the light.
struct VertData
{
   float3 position : POSITION;
   float3 normal   : NORMAL;
   float3 T        : TANGENT;
   float2 texCoord : TEXCOORD0;
};

struct ConnectData
{
   float4 hpos     : POSITION;
   float2 texCoord : TEXCOORD0;
};

ConnectData main( VertData IN, uniform float4x4 modelview : register(C0) )
{
   ConnectData OUT;
   OUT.hpos = mul( modelview, float4( IN.position, 1.0 ) );
   OUT.texCoord = IN.texCoord;
   return OUT;
}
