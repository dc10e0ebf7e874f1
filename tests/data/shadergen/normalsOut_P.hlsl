//*****************************************************************************
// Quenor -- HLSL procedural shader
//*****************************************************************************

// Features:
// Vert Position
// NormalsOut

struct ConnectData
{
   float3 wsNormal        : TEXCOORD0;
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
   
   // NormalsOut
   IN.wsNormal = normalize( half3( IN.wsNormal ) );
   OUT.col = float4( ( -IN.wsNormal + 1 ) * 0.5, 1 );
   

   return OUT;
}
