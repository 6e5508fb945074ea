#pragma once
// Marks the entry of the audio callback as real-time: with clang 20 or later
// the function and, under RealtimeSanitizer, everything it calls is checked
// for allocation, freeing, locks, waits and system calls. Empty elsewhere.

#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define VELORIN_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef VELORIN_NONBLOCKING
#define VELORIN_NONBLOCKING
#endif

// 1 in a RealtimeSanitizer build (where <sanitizer/rtsan_interface.h> can
// switch the checks off around the one allowed exception), else 0.
#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define VELORIN_RTSAN_BUILD 1
#endif
#endif
#ifndef VELORIN_RTSAN_BUILD
#define VELORIN_RTSAN_BUILD 0
#endif
