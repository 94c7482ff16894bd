/*
 * Creates a window whose procedure stores chosen messages in arrival order, and compares such a
 * list with an expected table. Sent messages reach Procedure directly, while posted ones wait
 * until Take pumps the thread's queue. Both end up in recorded_, which Take empties. Expect and
 * the chained setters build the table, and SequenceIs checks it through Matches.
 */
#include "tests/support/message_recorder.h"

#include <stdio.h>

#include <algorithm>
#include <sstream>

namespace testing_support {

namespace {

const char kRecorderClass[] = "LumbrevalMessageRecorder";

// Registers the class on the first call only, since a second registration of the same name would
// fail. Its procedure is DefWindowProcA, so a window has ordinary behaviour until the constructor
// swaps in Procedure.
const char* RecorderClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kRecorderClass;
        RegisterClassA(&windowClass);
        registered = true;
    }
    return kRecorderClass;
}

std::string Hex(unsigned long long value) {
    char text[32];
    snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

std::string Describe(const RecordedMessage& m) {
    return Hex(m.message) + " w=" + Hex(m.wParam) + " l=" + Hex(static_cast<unsigned long long>(m.lParam)) +
           " state=" + std::to_string(m.state);
}

std::string Describe(const ExpectedMessage& e) {
    std::string text = Hex(e.message);
    if (e.checkWParam) text += " w=" + Hex(e.wParam);
    if (e.checkLParam) text += " l=" + Hex(static_cast<unsigned long long>(e.lParam));
    if (e.checkState) text += " state=" + std::to_string(e.state);
    return text;
}

// A field whose check flag is off matches any value, so Expect(m) alone accepts every wParam,
// lParam and state.
bool Matches(const RecordedMessage& m, const ExpectedMessage& e) {
    return m.message == e.message && (!e.checkWParam || m.wParam == e.wParam) &&
           (!e.checkLParam || m.lParam == e.lParam) && (!e.checkState || m.state == e.state);
}

}  // namespace

// Returns the object itself so that calls can be chained in a table line.
ExpectedMessage& ExpectedMessage::WParam(WPARAM value) {
    checkWParam = true;
    wParam = value;
    return *this;
}

ExpectedMessage& ExpectedMessage::LParam(LPARAM value) {
    checkLParam = true;
    lParam = value;
    return *this;
}

ExpectedMessage& ExpectedMessage::State(long value) {
    checkState = true;
    state = value;
    return *this;
}

ExpectedMessage Expect(UINT message) {
    ExpectedMessage e;
    e.message = message;
    return e;
}

MessageRecorder::MessageRecorder(DWORD style, HWND parent, std::vector<UINT> alsoRecorded)
    : alsoRecorded_(std::move(alsoRecorded)) {
    window_ = CreateWindowExA(0, RecorderClass(), "stand-in", style, 0, 0, 300, 200, parent, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window_, nullptr);
    // The object pointer is stored before the procedure is swapped, so Procedure finds it from its
    // first message on. Messages sent during creation, such as WM_CREATE, have already gone to
    // DefWindowProcA and are not recorded.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure));
}

MessageRecorder::~MessageRecorder() {
    // DestroyWindow sends further messages; with the default procedure back in place they no
    // longer reach this object while it is being destroyed.
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
    DestroyWindow(window_);
}

bool MessageRecorder::Records(UINT message) const {
    return (message >= WM_APP && message <= 0xBFFF) ||
           std::find(alsoRecorded_.begin(), alsoRecorded_.end(), message) != alsoRecorded_.end();
}

LRESULT CALLBACK MessageRecorder::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && self->Records(message)) {
        // The state function runs here, while the message is being handled, so it sees the program
        // as it was at that moment; without one the state is 0.
        self->recorded_.push_back({message, wParam, lParam, self->state_ ? self->state_() : 0});
        // The program's own messages end here, answered 0; the others go on as usual.
        if (message >= WM_APP && message <= 0xBFFF) return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<RecordedMessage> MessageRecorder::Take() {
    MSG msg;
    // The null window filter takes messages for every window of this thread, not just the
    // recorder's, so handlers that post to the recorder in turn are followed until the queue is
    // empty.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    std::vector<RecordedMessage> taken;
    taken.swap(recorded_);
    return taken;
}

::testing::AssertionResult SequenceIs(const std::vector<RecordedMessage>& seen,
                                      const std::vector<ExpectedMessage>& expected) {
    // Ends at the first mismatch or at the end of the shorter list. With two messages seen and
    // three expected, all matching so far, first is 2: that equals seen.size() but not
    // expected.size(), so the check fails at message 2, counted from 0.
    size_t first = 0;
    while (first < seen.size() && first < expected.size() && Matches(seen[first], expected[first])) ++first;
    if (first == seen.size() && first == expected.size()) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "the sequence differs at message " << first << "\n  expected:";
    if (expected.empty()) out << " nothing";
    for (const ExpectedMessage& e : expected) out << "\n    " << Describe(e);
    out << "\n  received:";
    if (seen.empty()) out << " nothing";
    for (const RecordedMessage& m : seen) out << "\n    " << Describe(m);
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace testing_support
