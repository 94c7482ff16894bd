// A message box that no test asked for would hold its modal loop until CTest
// kills the program ten minutes later, hiding what went wrong. The guard
// watches this process's windows from a thread of its own: a box shown while
// no test is answering boxes is read, closed and reported as a failure of the
// running test, carrying the box's caption and text.
#pragma once

namespace testing_support {

// While one lives, message boxes are the test's own business (the modal-dialog
// driver makes one for as long as it runs its steps).
class AnsweringMessageBoxes {
public:
    AnsweringMessageBoxes();
    ~AnsweringMessageBoxes();
    AnsweringMessageBoxes(const AnsweringMessageBoxes&) = delete;
    AnsweringMessageBoxes& operator=(const AnsweringMessageBoxes&) = delete;
};

// Started by the test programs' main around the tests, never in a child process.
void StartMessageBoxGuard();
void StopMessageBoxGuard();

}  // namespace testing_support
