// Drives the simulated game (build/tools/simgame.exe) from a test: starts it
// with pipes on its standard input and output, sends command lines and waits,
// with a deadline, for the one reply line each command gives. The command
// language is described in tools/simgame/README.md.
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>

namespace testing_support {

class SimGame {
public:
    SimGame() = default;
    // Ends a game still running: quit, or terminate when it does not answer.
    ~SimGame();
    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;

    // Starts the game and waits for its "ready" line. extraArguments go on
    // its command line as given (e.g. "--title \"x\"").
    bool Start(const std::string& extraArguments = "", DWORD timeoutMs = 60000);
    // Sends one command line and waits for its reply; true when the reply
    // begins with "ok". The reply line (without line end) goes to *reply.
    bool Send(const std::string& line, std::string* reply = nullptr, DWORD timeoutMs = 20000);
    // Sends quit and waits for the process to end.
    bool Quit(DWORD timeoutMs = 20000);

    DWORD pid() const { return pid_; }
    HWND window() const { return window_; }
    HANDLE process() const { return process_; }
    bool running() const;

    // A window title no other test uses, so that concurrent tests (and the
    // program under test elsewhere) never find each other's games.
    static std::string UniqueTitle();
    // Writes SwrAddr.ini into the program's folder so that the program
    // looks for the game under this window title; false when it cannot.
    static bool PointProgramAt(const std::string& folder, const std::string& title);
    // The simulated game's program file.
    static std::string ProgramPath();
    // A name or other text in the %XX form the command language takes:
    // spaces, '%' and every byte outside printable ASCII are escaped.
    static std::string Escape(const std::string& text);

private:
    static DWORD WINAPI ReaderThread(void* self);
    bool NextLine(std::string* line, DWORD timeoutMs);
    void Close();

    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE reader_ = nullptr;
    DWORD pid_ = 0;
    HWND window_ = nullptr;
    std::mutex lock_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

// The Windows form of a Unix path that Wine maps under drive Z:; other
// paths are returned as they are.
std::string WindowsPathOf(const std::string& path);

}  // namespace testing_support
