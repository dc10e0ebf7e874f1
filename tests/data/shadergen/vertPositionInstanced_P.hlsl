//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Vert Position
// Test Color Out
// Hardware Instancing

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

   // Vert Position
   
   // Test Color Out
   OUT.col = float4( 1.0, 0.5, 0.25, 1.0 );
   
   // Hardware Instancing
   

   return OUT;
}
