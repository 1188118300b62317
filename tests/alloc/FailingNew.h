// FailingNew.h - replaces every form of operator new and delete in the test
// executable with a counter that can make one chosen allocation fail.
//
// While armed, each allocation the library makes is counted and the k-th
// throws std::bad_alloc (the nothrow forms return null); only that one fails.
// Allocations made while any frame of macsim's shared library is on the stack
// are never counted: on a Mac the frameworks report their own failures as
// null results, which macsim's fault switches already cover.
#ifndef KA_TESTS_ALLOC_FAILING_NEW_H
#define KA_TESTS_ALLOC_FAILING_NEW_H

namespace alloc_failure {

// Counts from zero; the failAt-th counted allocation fails (0: none fails).
void arm(long failAt);
// Stops counting; returns how many allocations were counted since arm().
long disarm();
// Whether the chosen allocation has failed since the last arm().
bool fired();
// Blocks allocated through operator new and not yet deleted, from any code.
long liveBlocks();
// Whether macsim's code was found, so that its allocations can be told apart.
bool macsimLocated();

// Arms for the scope of one operation and disarms on every path.
class Armed {
public:
    explicit Armed(long failAt) { arm(failAt); }
    ~Armed() { disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

} // namespace alloc_failure

#endif // KA_TESTS_ALLOC_FAILING_NEW_H
