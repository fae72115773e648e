#pragma once
// Memory that runs out on cue: the program's allocations fail where a test
// says, so that what a failure leaves behind can be looked at. Linked only
// into the test programs that use it, in place of the standard allocation.

namespace gryndle::testkit {

// While it stands, the allocation made on this thread after this many others
// fails, once.
class FailingAllocation {
public:
    explicit FailingAllocation(long after);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

} // namespace gryndle::testkit
