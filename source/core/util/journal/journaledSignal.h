// A signal whose trigger is a journaled call: while a journal records, each
// event is written before its subscribers see it; while one plays, live
// triggers are dropped and the journal raises the recorded events instead.
// The signal registers its delivery with the journal for as long as it
// exists. Main thread only.
#pragma once

#include "core/util/journal/journal.h"
#include "core/util/tSignal.h"

template <class Signature>
class JournaledSignal;

template <class... Args>
class JournaledSignal<void(Args...)> : public Signal<void(Args...)>
{
public:
    JournaledSignal() { Journal::DeclareFunction(this, &JournaledSignal::deliver); }
    ~JournaledSignal()
    {
        Journal::removeFunction(this, &JournaledSignal::deliver);
        this->removeAll();
    }

    /// The only way sources raise the signal (see the journal's nesting rule).
    void trigger(Args... args) { Journal::Call(this, &JournaledSignal::deliver, args...); }

    /// The id the journal records this signal's events under; 0 when none.
    std::uint32_t getFunctionId() { return Journal::findFunctionId(this, &JournaledSignal::deliver); }

private:
    void deliver(Args... args) { this->notify(args...); }
};
