// Weak reference records and the default destruction of strong-counted objects.
#include "core/util/refBase.h"

WeakRefBase::~WeakRefBase()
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
