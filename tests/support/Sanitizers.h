#pragma once
// Which sanitizer a test executable was built with, for gcc (__SANITIZE_*__) and clang
// (__has_feature): TAVRA_TEST_ASAN and TAVRA_TEST_TSAN are 1 under the address and the thread
// sanitizer, else 0.
#if defined(__SANITIZE_ADDRESS__)
#define TAVRA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRA_TEST_ASAN 1
#endif
#endif
#ifndef TAVRA_TEST_ASAN
#define TAVRA_TEST_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#define TAVRA_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRA_TEST_TSAN 1
#endif
#endif
#ifndef TAVRA_TEST_TSAN
#define TAVRA_TEST_TSAN 0
#endif
