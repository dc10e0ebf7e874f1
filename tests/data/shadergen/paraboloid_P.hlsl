//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Paraboloid Vert Transform
// Test Color Out

struct ConnectData
{
   float2 posXY           : TEXCOORD0;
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

   // Paraboloid Vert Transform
   clip( 1.0 - abs(IN.posXY.x) );
   
   // Test Color Out
   OUT.col = float4( 1.0, 0.5, 0.25, 1.0 );
   

   return OUT;
}
