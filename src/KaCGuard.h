// KaCGuard.h - the exported C functions' shield: an exception must never
// leave a function with C linkage (a C caller cannot catch it, and the process
// would abort). Each exported function that can throw runs its body through
// guardedCall, which turns any exception into the function's neutral result.
#ifndef KA_C_GUARD_H
#define KA_C_GUARD_H

namespace ka {

// The result of `body()`, or `neutral` when it throws.
template <class Result, class Body>
Result guardedCall(const Result& neutral, const Body& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return neutral;
    }
}

// For bodies without a result: an exception ends the call quietly.
template <class Body> void guardedCall(const Body& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace ka

#endif // KA_C_GUARD_H
