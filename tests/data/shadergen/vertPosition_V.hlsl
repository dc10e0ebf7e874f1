//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Vert Position
// Test Color Out

struct VertData
{
   float3 position        : POSITION;
   float2 texCoord        : TEXCOORD0;
};


struct ConnectData
{
   float4 hpos            : POSITION;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
ConnectData main( VertData IN,
                  uniform float4x4 modelview       : register(C0)
)
{
   ConnectData OUT;

   // Vert Position
   OUT.hpos = mul(modelview, float4(IN.position.xyz,1));
   
   // Test Color Out
   
   return OUT;
}
