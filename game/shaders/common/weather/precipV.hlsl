// Rain drops and splashes: quads built on the processor, faded out with
// the distance from the camera and tinted by the sun.
struct VertIn
{
   float3 position : POSITION;
   float2 texCoord : TEXCOORD0;
};

struct VertOut
{
   float4 hpos     : POSITION;
   float2 texCoord : TEXCOORD0;
   float4 color    : TEXCOORD1;
};

VertOut main( VertIn IN,
              uniform float4x4 modelView    : register(C0),
              uniform float2   fadeStartEnd : register(C4),
              uniform float3   cameraPos    : register(C5),
              uniform float3   ambient      : register(C6) )
{
   VertOut OUT;
   OUT.hpos = mul( modelView, float4( IN.position, 1.0 ) );
   OUT.texCoord = IN.texCoord;
   float dist = length( IN.position - cameraPos );
   // An end not past the start (the default of both is 0) fades nothing.
   float fade = 1.0;
   if ( fadeStartEnd.y > fadeStartEnd.x )
      fade = 1.0 - saturate( ( dist - fadeStartEnd.x ) / ( fadeStartEnd.y - fadeStartEnd.x ) );
   OUT.color = float4( ambient, fade );
   return OUT;
}
