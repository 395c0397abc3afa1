// The one way a fuzz target reports a broken property: say which, and abort so libFuzzer keeps
// the input that broke it.
#ifndef FONTSETUP_FUZZ_CHECK_H
#define FONTSETUP_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__,   \
                         #condition);                                                  \
            std::abort();                                                              \
        }                                                                              \
    } while (0)

#endif
