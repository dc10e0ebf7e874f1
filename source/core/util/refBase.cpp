// Weak reference records and the default destruction of strong-counted objects.
#include "core/util/refBase.h"

// Out of line: inlined into callers that drop two counts in a row, the delete
// makes the optimiser warn about a use after free that cannot happen.
void WeakRefBase::WeakReference::decRefCount()
{
    if (--mRefCount == 0)
        delete this;
}

WeakRefBase::~WeakRefBase()
{
    releaseWeakReferences();
}

void WeakRefBase::releaseWeakReferences()
{
    if (mReference)
    {
        mReference->mObject = nullptr;
        mReference->decRefCount();
        mReference = nullptr;
    }
}

WeakRefBase::WeakReference* WeakRefBase::getWeakReference()
{
    if (!mReference)
    {
        mReference = new WeakReference(this);
        mReference->incRefCount();
    }
    return mReference;
}

void StrongRefBase::destroySelf()
{
    delete this;
}
