// "TerrainBlendShader": the quad covers the base texture; the layer texture
// is read at the quad's own coordinate and the diffuse texture tiled by
// texScale.
struct VertData
{
   float3 position : POSITION;
   float2 texCoord : TEXCOORD0;
};

struct ConnectData
{
   float4 hpos       : POSITION;
   float2 layerCoord : TEXCOORD0;
   float2 texCoord   : TEXCOORD1;
};

ConnectData main( VertData IN, uniform float2 texScale : register(C0) )
{
   ConnectData OUT;
   OUT.hpos = float4( IN.position, 1 );
   OUT.layerCoord = IN.texCoord;
   OUT.texCoord = IN.texCoord * texScale;
   return OUT;
}
