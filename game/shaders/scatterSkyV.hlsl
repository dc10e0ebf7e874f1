// The scattering sky's dome: for each point the light scattered towards the
// eye along the ray from the viewer to the top of the atmosphere, in two
// samples, as the sky works out its fog and ambient colours. Distances are
// in planet radii; the viewer stands on the ground at camPos.
struct VertData
{
   float3 position : POSITION;
};

struct ConnectData
{
   float4 hpos      : POSITION;
   float4 rayleigh  : TEXCOORD0;
   float4 mie       : TEXCOORD1;
   float3 direction : TEXCOORD2;
   float3 cubeDir   : TEXCOORD3;
};

// The scale function of the optical depth over the cosine of the angle
// from the zenith.
float vernierScale( float cosine )
{
   float x = 1.0 - cosine;
   return 0.25 * exp( -0.00287 + x * ( 0.459 + x * ( 3.83 + x * ( -6.80 + x * 5.25 ) ) ) );
}

ConnectData main( VertData IN,
                  uniform float4x4 modelView : register(C0),
                  uniform float4 misc : register(C4),
                  uniform float4 sphereRadii : register(C5),
                  uniform float4 scatteringCoeffs : register(C6),
                  uniform float3 camPos : register(C7),
                  uniform float3 lightDir : register(C8),
                  uniform float4 invWaveLength : register(C9) )
{
   ConnectData OUT;
   OUT.hpos = mul( modelView, float4( IN.position, 1.0 ) );
   // The dome's rim reaches below the horizon: it shows the horizon's light.
   float3 ray = normalize( IN.position );
   OUT.cubeDir = ray;
   ray.z = max( ray.z, 0.0 );
   ray = normalize( ray + float3( 0.0, 0.0, 0.0001 ) );

   float outerRadius2 = sphereRadii.y;
   float innerRadius = sphereRadii.z;
   float scale = misc.z;
   float scaleOverScaleDepth = misc.w;
   // Where the ray leaves the atmosphere.
   float b = dot( camPos, ray );
   float far = -b + sqrt( max( b * b - dot( camPos, camPos ) + outerRadius2, 0.0 ) );

   float depth = exp( scaleOverScaleDepth * ( innerRadius - length( camPos ) ) );
   float startOffset = depth * vernierScale( ray.z );
   float sampleLength = far * 0.5;
   float scaledLength = sampleLength * scale;
   float3 sampleRay = ray * sampleLength;
   float3 samplePoint = camPos + sampleRay * 0.5;
   float3 k = invWaveLength.xyz * scatteringCoeffs.y + scatteringCoeffs.w;
   float3 front = float3( 0.0, 0.0, 0.0 );
   for ( int i = 0; i < 2; i++ )
   {
      float height = length( samplePoint );
      float lightAngle = dot( lightDir, samplePoint ) / height;
      float cameraAngle = dot( ray, samplePoint ) / height;
      float scatter = startOffset + depth * ( vernierScale( lightAngle ) - vernierScale( cameraAngle ) );
      front += exp( -scatter * k ) * depth * scaledLength;
      samplePoint += sampleRay;
   }
   OUT.rayleigh = float4( front * invWaveLength.xyz * scatteringCoeffs.x, 1.0 );
   OUT.mie = float4( front * scatteringCoeffs.z, 1.0 );
   OUT.direction = -ray;
   return OUT;
}
