// The cloud layers' dome: the layer's texture coordinates scaled, offset and
// scrolled over time along the layer's direction.

struct CloudVert
{
   float3 pos : POSITION;
   float2 uv0 : TEXCOORD0;
};

struct ConnectData
{
   float4 hpos : POSITION;
   float2 texCoord : TEXCOORD0;
};

ConnectData main(CloudVert IN,
                 uniform float4x4 modelView : register(C0),
                 uniform float accumTime : register(C4),
                 uniform float texScale : register(C5),
                 uniform float2 texDirection : register(C6),
                 uniform float2 texOffset : register(C7))
{
   ConnectData OUT;
   OUT.hpos = mul(modelView, float4(IN.pos, 1));
   OUT.texCoord = IN.uv0 * texScale + texOffset + texDirection * accumTime;
   return OUT;
}
