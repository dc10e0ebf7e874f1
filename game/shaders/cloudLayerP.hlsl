// The lit cloud layer's colour. The texture holds a normal in its colour
// and the cloud's density in its alpha; the first sample says where clouds
// form, the other two change them as they scroll. Coverage decides how
// much density makes a cloud; the clouds take the sun's and the ambient
// light on their normals and fade out towards the dome's rim.
#include "shaders/common/quenor.hlsl"

struct ConnectData
{
   float4 texCoord01 : TEXCOORD0;
   float2 texCoord2  : TEXCOORD1;
   float3 toSun      : TEXCOORD2;
   float  height     : TEXCOORD3;
};

float4 main( ConnectData IN,
             uniform sampler2D normalHeightMap : register(S0),
             uniform float3 ambientColor : register(C0),
             uniform float3 sunColor : register(C1),
             uniform float cloudCoverage : register(C2),
             uniform float cloudExposure : register(C3),
             uniform float3 cloudBaseColor : register(C4) ) : COLOR0
{
   float4 a = tex2D( normalHeightMap, IN.texCoord01.xy );
   float4 b = tex2D( normalHeightMap, IN.texCoord01.zw );
   float4 c = tex2D( normalHeightMap, IN.texCoord2 );
   float coverage = saturate( cloudCoverage );
   float density = saturate( ( a.a * ( b.a + c.a ) - ( 1.0 - coverage ) ) / max( coverage, 0.01 ) );
   float3 normal = normalize( ( a.rgb * 2.0 - 1.0 ) + ( b.rgb + c.rgb - 1.0 ) * 0.5 );
   // Light wraps round the clouds: their shadowed side is not black.
   float diffuse = saturate( dot( normal, normalize( IN.toSun ) ) ) * 0.6 + 0.4;
   float3 colour = cloudBaseColor * ( ambientColor + sunColor * diffuse ) * cloudExposure;
   float rim = saturate( IN.height / 0.6 );
   return hdrEncode( float4( colour, density * rim ) );
}
