//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Particle Normal Generation Feature
// Vert Position
// Test Color Out

struct ConnectData
{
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

   // Particle Normal Generation Feature
   
   // Vert Position
   
   // Test Color Out
   OUT.col = float4( 1.0, 0.5, 0.25, 1.0 );
   

   return OUT;
}
