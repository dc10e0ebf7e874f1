//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Dependencies:
#include "shaders/common/foliage.hlsl"

// Features:
// Foliage Feature
// Vert Position
// Test Color Out

struct ConnectData
{
   float foliageFade     : TEXCOORD0;
};


struct Fragout
{
   float4 col : COLOR0;
};


//-----------------------------------------------------------------------------
// Main
//-----------------------------------------------------------------------------
Fragout main( ConnectData IN,
              uniform float     visibility      : register(C0)
)
{
   Fragout OUT;

   // Foliage Feature
   visibility *= IN.foliageFade;
   
   // Vert Position
   
   // Test Color Out
   OUT.col = float4( 1.0, 0.5, 0.25, 1.0 );
   

   return OUT;
}
