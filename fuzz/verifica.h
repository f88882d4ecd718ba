#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target checks: when it fails, the input is a finding, so the process aborts
// (libFuzzer saves the input; the corpus replay fails).
#define VERIFICA(condicao)                                                                         \
    do {                                                                                           \
        if (!(condicao)) {                                                                         \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condicao);   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
