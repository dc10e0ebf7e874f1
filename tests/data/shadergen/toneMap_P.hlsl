//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Vert Position
// Base Texture
// Tonemap

struct ConnectData
{
   float2 texCoord        : TEXCOORD0;
   float2 texCoord2       : TEXCOORD1;
};


struct Fragout
{
   float4 col : COLOR0;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
Fragout main( ConnectData IN,
              uniform sampler2D diffuseMap      : register(S0),
              uniform sampler2D toneMap         : register(S1)
)
{
   Fragout OUT;

   // Vert Position
   
   // Base Texture
   OUT.col = tex2D(diffuseMap, IN.texCoord);
   
   // Tonemap
   float4 toneMapColor = tex2D(toneMap, IN.texCoord2);
   toneMapColor = -1.0f * log(1.0f - toneMapColor);
   OUT.col = 1.0 - exp(-1.0 * OUT.col * toneMapColor);
   

   return OUT;
}
