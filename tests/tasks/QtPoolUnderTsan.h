#pragma once
// Qt scales and converts large images on its own thread pool. Qt is not built with
// ThreadSanitizer, so those internals read as races under it; tests that only exercise such
// main-thread image work skip themselves in a ThreadSanitizer build (the threaded registry and
// counting tests still run there).
#if defined(__SANITIZE_THREAD__)
#define TAVRA_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRA_UNDER_TSAN 1
#endif
#endif

#ifdef TAVRA_UNDER_TSAN
#define SKIP_QT_IMAGE_POOL_UNDER_TSAN() GTEST_SKIP() << "Qt's image thread pool is not instrumented"
#else
#define SKIP_QT_IMAGE_POOL_UNDER_TSAN() (void)0
#endif
