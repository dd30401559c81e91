#pragma once

namespace orvid::testing {

// Whether this build runs under AddressSanitizer or ThreadSanitizer, where a whole run of a program
// takes minutes: tests keep there the cases that take another path through its threads.
#if defined(ORVID_SANITIZE_ADDRESS) || defined(ORVID_SANITIZE_THREAD)
inline constexpr bool kInstrumented = true;
#else
inline constexpr bool kInstrumented = false;
#endif

}  // namespace orvid::testing
