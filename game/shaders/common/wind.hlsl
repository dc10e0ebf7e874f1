// The forest's wind bending, called by the generated vertex shaders of
// materials with the wind feature. The vertex colour weighs the motion:
// green how much a vertex belongs to a branch, red the phase of its branch,
// blue how much it flutters as a leaf. The trunk bends last, more the higher
// the vertex stands.
#ifndef _WIND_HLSL_
#define _WIND_HLSL_

// position: object space; time: seconds; windSpeed: the tree's wind
// strength; branchAtten, branchAmp: the branch weight and amplitude;
// branchPhase: the branch's phase; objPhase: a value that differs per
// tree; detailAmp, detailFreq: the leaf flutter; edgeAtten: the leaf weight.
float3 windBranchBending( float3 position, float3 normal, float time, float windSpeed, float branchAtten,
                          float branchAmp, float branchPhase, float objPhase, float detailAmp, float detailFreq,
                          float edgeAtten )
{
   float phase = objPhase + branchPhase + dot( position, float3( 1.0, 1.0, 1.0 ) ) * 0.1;
   float wave = sin( ( time + phase ) * ( 1.0 + windSpeed ) );
   float flutter = sin( ( time + phase ) * detailFreq * 10.0 );
   float sway = wave * branchAtten * branchAmp * windSpeed;
   float leaf = flutter * edgeAtten * detailAmp * windSpeed;
   return position + normal * leaf + float3( 0.0, 0.0, sway );
}

// Bends the vertex along the horizontal wind by the amount, keeping its
// distance from the base so that the trunk does not stretch.
float3 windTrunkBending( float3 position, float2 wind, float amount )
{
   float length0 = length( position );
   float3 bent = position;
   bent.xy += wind * amount;
   float length1 = max( length( bent ), 0.0001 );
   return bent * ( length0 / length1 );
}

#endif
