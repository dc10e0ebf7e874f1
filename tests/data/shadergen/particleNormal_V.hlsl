//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Particle Normal Generation Feature
// Vert Position
// Test Color Out

struct VertData
{
   float3 position        : POSITION;
   float4 diffuse         : COLOR;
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

   // Particle Normal Generation Feature
   float3 normal = float3(0.0, -0.97, 0.14);
   float3 T = float3(0.0, 0.0, -1.0);
   
   // Vert Position
   OUT.hpos = mul(modelview, float4(IN.position.xyz,1));
   
   // Test Color Out
   
   return OUT;
}
