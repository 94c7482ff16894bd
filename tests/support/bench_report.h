#pragma once
// What the benches that drive the program from outside print. A program that
// a Wine desktop's explorer starts has no console, so each line goes to the
// console and to the file named by LUMB_BENCH_OUT as well, which the bench's
// script follows (tools/desktop-bench.sh).

namespace testing_support {

void OpenBenchReport();
void BenchPrint(const char* format, ...);
void CloseBenchReport();

}  // namespace testing_support
