// Whether a window shows all its texts: each control's text measured in the
// control's own font against the room the control gives it, list columns
// against their header and their widest cell, tabs against their items, and
// no two visible controls on top of each other. Language-neutral: it reads
// whatever texts the window holds, so it serves every interface language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

struct FitOptions {
    // List columns whose cells may end in an ellipsis (with the full text in
    // a tooltip): their header must fit, their cells need not.
    std::vector<int> ellipsisColumns;
    // Rows of a list looked at, from the top.
    int listRows = 200;
};

// One line per clipped text or overlap, naming the control (its id and
// class) and the sizes; empty when everything fits.
std::vector<std::string> FitProblems(HWND window, const FitOptions& options = FitOptions());

}  // namespace testing_support
