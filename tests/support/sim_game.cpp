/*
 * Talks to a child process over two pipes: command lines go to its input, and a reader thread
 * splits its output into lines queued under lock_. Start waits for the greeting line, after which
 * each Send writes one command and takes the next queued line as its answer. Replies are matched
 * by order alone, so a command's answer must be taken before the next command is sent. Quit and
 * the destructor end the process and release the handles through Close.
 */
#include "tests/support/sim_game.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "tests/support/test_support.h"

namespace testing_support {

// For example, "/tmp/a" becomes "Z:\tmp\a"; an empty path or one not starting with a slash comes
// back unchanged.
std::string WindowsPathOf(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

std::string SimGame::ProgramPath() {
    const char* tools = getenv("LUMB_TOOLS");
    std::string folder = tools && *tools ? WindowsPathOf(tools) : ThisProgramDirectory() + "\\..\\tools";
    return folder + "\\simgame.exe";
}

std::string SimGame::UniqueTitle() {
    static LONG serial = 0;
    char title[64];
    // The process id separates test programs running at once, and the atomic counter separates
    // titles within one: process 1234 gets "simgame 1234-1", then "simgame 1234-2".
    snprintf(title, sizeof title, "simgame %lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&serial));
    return title;
}

bool SimGame::PointProgramAt(const std::string& folder, const std::string& title) {
    return testing_support::WriteFileBytes(folder + "\\SwrAddr.ini", "[SwrName]\r\nSWR_WINDOW_TEXT=" + title + "\r\n");
}

std::string SimGame::Escape(const std::string& text) {
    std::string out;
    // Unsigned, so that a byte such as 0x82 prints as "%82" rather than as a sign-extended number.
    // "a b%" becomes "a%20b%25".
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c >= 0x7F) {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

SimGame::~SimGame() {
    if (process_ && running() && !Quit(5000)) TerminateProcess(process_, 1);
    Close();
}

// The order matters: closing the input gives the game an end of file, the game's end lets the
// reader finish, and only then is the pipe the reader uses closed. Null handles are skipped, so
// this also cleans up after a Start that failed halfway.
void SimGame::Close() {
    if (input_) CloseHandle(input_);
    input_ = nullptr;
    if (process_) {
        WaitForSingleObject(process_, 5000);
        CloseHandle(process_);
    }
    process_ = nullptr;
    // The reader ends when the game's end closes the pipe.
    if (reader_) {
        WaitForSingleObject(reader_, 5000);
        CloseHandle(reader_);
    }
    reader_ = nullptr;
    if (output_) CloseHandle(output_);
    output_ = nullptr;
}

bool SimGame::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

DWORD WINAPI SimGame::ReaderThread(void* param) {
    SimGame* self = static_cast<SimGame*>(param);
    std::string partial;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(self->output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            // Dropped so that "ok\r\n" and "ok\n" both give the line "ok". A line split over two
            // reads is completed in partial.
            if (buffer[i] == '\r') continue;
            if (buffer[i] != '\n') {
                partial += buffer[i];
                continue;
            }
            std::lock_guard<std::mutex> guard(self->lock_);
            self->lines_.push_back(partial);
            partial.clear();
        }
    }
    std::lock_guard<std::mutex> guard(self->lock_);
    // Lets a waiting NextLine give up at once instead of sitting out its timeout.
    self->ended_ = true;
    return 0;
}

bool SimGame::NextLine(std::string* line, DWORD timeoutMs) {
    bool got = WaitFor(
        [&] {
            std::lock_guard<std::mutex> guard(lock_);
            return !lines_.empty() || ended_;
        },
        timeoutMs);
    // Taken only after the wait, since the condition locks the same non-recursive mutex. Lines
    // queued before the output ended are still handed out.
    std::lock_guard<std::mutex> guard(lock_);
    if (!got || lines_.empty()) return false;
    *line = lines_.front();
    lines_.pop_front();
    return true;
}

bool SimGame::Start(const std::string& extraArguments, DWORD timeoutMs) {
    if (process_) return false;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &input_, &sa, 0)) return false;
    if (!CreatePipe(&output_, &childOutput, &sa, 0)) {
        CloseHandle(childInput);
        return false;
    }
    // Only the child's ends are inherited.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childInput;
    si.hStdOutput = childOutput;
    // Error output shares the pipe, so anything written there enters the same line queue as the
    // replies.
    si.hStdError = childOutput;
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + ProgramPath() + "\"";
    if (!extraArguments.empty()) command += " " + extraArguments;
    std::vector<char> cmd(command.begin(), command.end());
    cmd.push_back('\0');
    BOOL started = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &si, &pi);
    // The parent's copies must go: while it held the write end of the output pipe, the reader
    // would never see the pipe end.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started) {
        Close();
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    reader_ = CreateThread(nullptr, 0, ReaderThread, this, 0, nullptr);

    std::string line;
    // From here on a failure leaves the process and its handles in place; the destructor ends
    // them, and another Start is refused meanwhile.
    if (!NextLine(&line, timeoutMs) || line.rfind("ready ", 0) != 0) return false;
    unsigned long pid = 0, window = 0;
    if (sscanf(line.c_str(), "ready pid=%lu hwnd=0x%lx", &pid, &window) != 2) return false;
    window_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    return pid == pid_;
}

bool SimGame::Send(const std::string& line, std::string* reply, DWORD timeoutMs) {
    if (!input_) return false;
    std::string text = line + "\n";
    DWORD written = 0;
    if (!WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        return false;
    }
    std::string answer;
    if (!NextLine(&answer, timeoutMs)) return false;
    if (reply) *reply = answer;
    return answer.rfind("ok", 0) == 0;
}

bool SimGame::Quit(DWORD timeoutMs) {
    if (!process_) return true;
    // The reply is ignored, because what counts is that the process ends. Sending and waiting each
    // have the full timeout.
    if (running()) Send("quit", nullptr, timeoutMs);
    bool ended = WaitFor([&] { return !running(); }, timeoutMs);
    // On a timeout the handles stay open, so that the destructor can still terminate the process.
    if (ended) Close();
    return ended;
}

}  // namespace testing_support
