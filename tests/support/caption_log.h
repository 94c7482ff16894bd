// Every caption a real window is given while the log lives, read back from
// the window after each WM_SETTEXT, in order: for tests of what a window
// said in its caption during one handler (a mark shown while it works).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

class CaptionLog {
public:
    explicit CaptionLog(HWND window);
    ~CaptionLog();
    CaptionLog(const CaptionLog&) = delete;
    CaptionLog& operator=(const CaptionLog&) = delete;

    const std::vector<std::wstring>& captions() const { return captions_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    WNDPROC previous_;
    std::vector<std::wstring> captions_;
};

}  // namespace testing_support
