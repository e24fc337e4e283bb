#pragma once
// Qt scales and converts large images on its own thread pool. Qt is not built with
// ThreadSanitizer, so those internals read as races under it; tests that only exercise such
// main-thread image work skip themselves in a ThreadSanitizer build (the threaded registry and
// counting tests still run there).
#include "support/Sanitizers.h"

#if TAVRA_TEST_TSAN
#define SKIP_QT_IMAGE_POOL_UNDER_TSAN() GTEST_SKIP() << "Qt's image thread pool is not instrumented"
#else
#define SKIP_QT_IMAGE_POOL_UNDER_TSAN() (void)0
#endif
