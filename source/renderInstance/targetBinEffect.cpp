// The post effect a target bin feeds.
#include "renderInstance/targetBinEffect.h"

#include "console/sim/sim.h"

PostEffect* TargetBinEffect::find()
{
    // The name lookup runs only while the weak pointer is null, so a deleted effect is searched
    // for again on the next call.
    if (mEffect.isNull())
        mEffect = dynamic_cast<PostEffect*>(Sim::lookupObject(mName));
    return mEffect;
}

bool TargetBinEffect::isEnabled()
{
    PostEffect* effect = find();
    return effect && effect->isEnabled();
}

void TargetBinEffect::setSkip(bool skip)
{
    if (PostEffect* effect = find())
        effect->mSkip = skip;
}
