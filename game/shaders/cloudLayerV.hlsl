// The lit cloud layer's dome: three scrolling samples of the texture and
// the way to the sun in the dome's tangent space, for the pixel shader to
// light the clouds' normals with.
struct CloudVert
{
   float3 pos      : POSITION;
   float3 normal   : NORMAL;
   float3 binormal : BINORMAL;
   float3 tangent  : TANGENT;
   float2 uv0      : TEXCOORD0;
};

struct ConnectData
{
   float4 hpos     : POSITION;
   float4 texCoord01 : TEXCOORD0;
   float2 texCoord2  : TEXCOORD1;
   float3 toSun      : TEXCOORD2;
   float  height     : TEXCOORD3;
};

ConnectData main( CloudVert IN,
                  uniform float4x4 modelView : register(C0),
                  uniform float3 sunVec : register(C4),
                  uniform float2 texOffset0 : register(C5),
                  uniform float2 texOffset1 : register(C6),
                  uniform float2 texOffset2 : register(C7),
                  uniform float3 texScale : register(C8) )
{
   ConnectData OUT;
   OUT.hpos = mul( modelView, float4( IN.pos, 1.0 ) );
   OUT.texCoord01 = float4( IN.uv0 * texScale.x + texOffset0, IN.uv0 * texScale.y + texOffset1 );
   OUT.texCoord2 = IN.uv0 * texScale.z + texOffset2;
   // The light travels along sunVec: the way to the sun is its opposite.
   float3 toSun = -sunVec;
   OUT.toSun = float3( dot( IN.tangent, toSun ), dot( IN.binormal, toSun ), dot( IN.normal, toSun ) );
   OUT.height = IN.pos.z;
   return OUT;
}
