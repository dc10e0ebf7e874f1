// AccumulationVolume: level volumes that lay an accumulation texture (snow,
// moss) over the objects inside them. Only the refresh that materials ask
// for is here so far.
#pragma once

class AccumulationVolume
{
public:
    /// Makes every volume apply its texture again to the objects it covers;
    /// materials call it when a stage's "accuEnabled" changes.
    static void refreshVolumes();
};
