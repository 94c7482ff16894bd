// A stand-in for the window a module under test talks to (a statistics
// window that owns a dialog, the display window, a shortcut's target): it
// keeps every message of the program's own range (WM_APP to 0xBFFF), and any
// other kinds asked for, in the order they arrive. A test then compares that
// sequence with a table, as Wine's conformance tests do with ok_sequence,
// instead of counting: a message too many, one missing, one out of order or
// one carrying the wrong values all fail it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // What the recorder's state function answered when the message arrived.
    long state;
};

// One line of an expected sequence. Only the message is compared unless the
// line asks for more: Expect(WMU_REFRESH).State(6).
struct ExpectedMessage {
    UINT message;
    bool checkWParam = false, checkLParam = false, checkState = false;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    long state = 0;
    ExpectedMessage& WParam(WPARAM value);
    ExpectedMessage& LParam(LPARAM value);
    ExpectedMessage& State(long value);
};
ExpectedMessage Expect(UINT message);

class MessageRecorder {
public:
    // A window of this thread with the style; parent HWND_MESSAGE makes it
    // message-only. alsoRecorded: kinds outside the program's range to keep.
    explicit MessageRecorder(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND parent = nullptr,
                             std::vector<UINT> alsoRecorded = {});
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    HWND window() const { return window_; }
    // Asked as each recorded message arrives; the answer is kept with it
    // (for example the period the owner held when its refresh came).
    void SetState(std::function<long()> state) { state_ = std::move(state); }
    // Hands the messages already posted to this thread to their windows,
    // then returns what was recorded since the last Take and forgets it.
    std::vector<RecordedMessage> Take();
    // What was recorded so far, without delivering anything.
    const std::vector<RecordedMessage>& recorded() const { return recorded_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Records(UINT message) const;

    HWND window_ = nullptr;
    std::vector<UINT> alsoRecorded_;
    std::function<long()> state_;
    std::vector<RecordedMessage> recorded_;
};

// Success when the messages match the table line by line; otherwise the
// failure shows both sequences and the first line that differs.
::testing::AssertionResult SequenceIs(const std::vector<RecordedMessage>& seen,
                                      const std::vector<ExpectedMessage>& expected);

}  // namespace testing_support
