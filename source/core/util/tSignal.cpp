// The signal ring and the repair of notifies in progress.
#include "core/util/tSignal.h"

void SignalBase::DelegateLink::insert(DelegateLink* node, float order)
{
    // Behind the last link when none orders after the node: the walk below
    // would end there too.
    if (mPrev == this || order >= mPrev->mOrder)
    {
        node->mPrev = mPrev;
        node->mNext = this;
        mPrev->mNext = node;
        mPrev = node;
        node->mOrder = order;
        return;
    }
    DelegateLink* cur = mNext;
    if (order >= cur->mOrder)
    {
        while (cur->mNext != this)
        {
            cur = cur->mNext;
            if (cur->mOrder > order)
                break;
        }
    }

    if (order >= cur->mOrder)
    {
        node->mPrev = cur;
        node->mNext = cur->mNext;
    }
    else
    {
        node->mPrev = cur->mPrev;
        node->mNext = cur;
    }
    node->mNext->mPrev = node;
    node->mPrev->mNext = node;
    node->mOrder = order;
}

void SignalBase::DelegateLink::unlink()
{
    mNext->mPrev = mPrev;
    mPrev->mNext = mNext;
    mNext = mPrev = this;
}

SignalBase::~SignalBase()
{
    removeAll();
}

void SignalBase::removeAll()
{
    // Notifies in progress must not step onto deleted links: they end.
    for (DelegateLink*& next : mTriggerNext)
        next = &mList;
    while (mList.mNext != &mList)
    {
        DelegateLink* link = mList.mNext;
        link->unlink();
        delete link;
    }
}

void SignalBase::removeLink(DelegateLink* link)
{
    for (DelegateLink*& next : mTriggerNext)
        if (next == link)
            next = link->mNext;
    link->unlink();
    delete link;
}
