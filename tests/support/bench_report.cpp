/*
 * Prints to stdout and, between OpenBenchReport and CloseBenchReport, to an optional second file,
 * flushing after each print so that a follower sees it at once.
 */
#include "tests/support/bench_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

FILE* Copy = nullptr;

}  // namespace

void OpenBenchReport() {
    const char* copy = getenv("LUMB_BENCH_OUT");
    if (copy && *copy) Copy = fopen(copy, "w");
}

void BenchPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
    if (Copy) {
        // vprintf has used up args, so the list must be started afresh.
        va_start(args, format);
        vfprintf(Copy, format, args);
        va_end(args);
        fflush(Copy);
    }
}

void CloseBenchReport() {
    if (Copy) fclose(Copy);
    Copy = nullptr;
}

}  // namespace testing_support
