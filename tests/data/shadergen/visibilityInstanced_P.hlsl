//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Dependencies:
#include "shaders/common/quenor.hlsl"

// Features:
// Vert Position
// Test Color Out
// Visibility
// Hardware Instancing

struct ConnectData
{
   float visibility      : TEXCOORD0;
   float2 vpos            : VPOS;
};


struct Fragout
{
   float4 col : COLOR0;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
Fragout main( ConnectData IN
)
{
   Fragout OUT;

   // Vert Position
   
   // Test Color Out
   OUT.col = float4( 1.0, 0.5, 0.25, 1.0 );
   
   // Visibility
   fizzle( IN.vpos, IN.visibility );
   
   // Hardware Instancing
   

   return OUT;
}
