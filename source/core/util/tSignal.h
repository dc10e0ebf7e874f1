// Multicast callbacks. A subsystem owns a Signal and others subscribe
// delegates with an order value; notify calls them in ascending order (equal
// orders in subscription order). Delegates may remove themselves or any other
// subscription while the signal is being notified, also from nested notifies.
// A signal is notified and changed from one thread at a time (its owner's).
#pragma once

#include <cstdint>

#include "core/util/delegate.h"
#include "core/util/tVector.h"

class SignalBase
{
public:
    /// One subscription in the signal's ring; the signal's own head link is
    /// never called.
    struct DelegateLink
    {
        DelegateLink* mNext = this;
        DelegateLink* mPrev = this;
        float mOrder = 0.5f;

        DelegateLink() = default;
        DelegateLink(const DelegateLink&) = delete;
        DelegateLink& operator=(const DelegateLink&) = delete;
        virtual ~DelegateLink() = default;

        /// Called on the head: puts node into the ring sorted by ascending
        /// order, behind every link whose order is not greater. Constant time
        /// when no link has a greater order (the usual case of one order).
        void insert(DelegateLink* node, float order);
        void unlink();
    };

    SignalBase() = default;
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;
    ~SignalBase();

    bool isEmpty() const { return mList.mNext == &mList; }

    /// Unlinks and deletes every subscription, first to last. Notifies in
    /// progress end after the delegate that is running.
    void removeAll();

    /// Unlinks and deletes one subscription of this signal, as subscribe
    /// returned it, in constant time; notifies in progress that would visit
    /// it next continue with the one after it. The link must still be one of
    /// this signal's: removeAll and the signal's end delete them all.
    void removeLink(DelegateLink* link);

protected:
    DelegateLink mList;
    /// One entry per notify in progress: the next link that notify visits.
    Vector<DelegateLink*> mTriggerNext;
};

template <class Signature>
class SignalBaseT;

template <class R, class... Args>
class SignalBaseT<R(Args...)> : public SignalBase
{
public:
    using DelegateSig = Delegate<R(Args...)>;

    struct DelegateLinkImpl : DelegateLink
    {
        explicit DelegateLinkImpl(const DelegateSig& delegate) : mDelegate(delegate) {}
        DelegateSig mDelegate;
    };

    /// The returned link identifies the subscription for removeLink.
    DelegateLink* subscribe(const DelegateSig& delegate, float order = 0.5f)
    {
        auto* link = new DelegateLinkImpl(delegate);
        mList.insert(link, order);
        return link;
    }

    /// Removes the first subscription equal to the delegate; nothing when none is.
    void removeDelegate(const DelegateSig& delegate)
    {
        for (DelegateLink* link = mList.mNext; link != &mList; link = link->mNext)
        {
            if (static_cast<DelegateLinkImpl*>(link)->mDelegate == delegate)
            {
                removeLink(link);
                return;
            }
        }
    }

protected:
    /// Walks the ring through this notify's own stack entry, which removals
    /// repair; calls each delegate. A delegate whose result stops the walk
    /// (a bool signal's false) ends it early: visit returns false then.
    template <class Visit>
    bool walk(Visit&& visit)
    {
        const std::uint32_t depth = mTriggerNext.size();
        mTriggerNext.push_back(nullptr);
        bool completed = true;
        for (DelegateLink* link = mList.mNext; link != &mList; link = mTriggerNext[depth])
        {
            mTriggerNext[depth] = link->mNext;
            if (!visit(static_cast<DelegateLinkImpl*>(link)->mDelegate))
            {
                completed = false;
                break;
            }
        }
        mTriggerNext.pop_back();
        return completed;
    }
};

template <class Signature>
class Signal;

template <class... Args>
class Signal<void(Args...)> : public SignalBaseT<void(Args...)>
{
public:
    using DelegateSig = typename SignalBaseT<void(Args...)>::DelegateSig;

    void notify(Args... args)
    {
        this->walk(
            [&](const DelegateSig& delegate)
            {
                delegate(args...);
                return true;
            });
    }
};

/// Delegates returning bool: notify stops at the first false and returns
/// false; true otherwise (also when nobody is subscribed).
template <class... Args>
class Signal<bool(Args...)> : public SignalBaseT<bool(Args...)>
{
public:
    using DelegateSig = typename SignalBaseT<bool(Args...)>::DelegateSig;

    bool notify(Args... args)
    {
        return this->walk([&](const DelegateSig& delegate) { return delegate(args...); });
    }
};
