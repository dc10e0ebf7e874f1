//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Vert Position
// Texture Animation
// Base Texture
// Overlay Texture
// Detail

struct VertData
{
   float3 position        : POSITION;
   float3 normal          : NORMAL;
   float3 T               : TANGENT;
   float3 B               : BINORMAL;
   float4 texCoord        : TEXCOORD0;
   float4 texCoord2       : TEXCOORD1;
};


struct ConnectData
{
   float4 hpos            : POSITION;
   float2 out_texCoord    : TEXCOORD0;
   float2 outTexCoord2    : TEXCOORD1;
   float2 detCoord        : TEXCOORD2;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
ConnectData main( VertData IN,
                  uniform float4x4 modelview       : register(C0),
                  uniform float4x4 texMat          : register(C5),
                  uniform float2   detailScale     : register(C4)
)
{
   ConnectData OUT;

   // Vert Position
   OUT.hpos = mul(modelview, float4(IN.position.xyz,1));
   
   // Texture Animation
   
   // Base Texture
   OUT.out_texCoord = (float2)mul(texMat, IN.texCoord);
   
   // Overlay Texture
   OUT.outTexCoord2 = mul(texMat, IN.texCoord2);
   
   // Detail
   OUT.detCoord = mul(texMat, IN.texCoord) * detailScale;
   
   return OUT;
}
