#include "ui/browsers/custom_period_dialog.h"

#include "res/resource.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/shown_text.h"

namespace {

const BoxPartner kBoxPartners[] = {
    {IDX_OPPONENT_NAME, IDE_OPPONENT_NAME},
    {IDX_FIRST_DAY, IDC_FIRST_DAY},
    {IDX_LAST_DAY, IDC_LAST_DAY},
};

const DialogText kTexts[] = {
    {0, kTextCustomPeriodCaption},
    {IDCANCEL, kTextBrowsersCancel},
    {IDX_OPPONENT_NAME, kTextCustomPeriodOpponent},
    {IDX_FIRST_DAY, kTextRangeFirstDay},
    {IDC_FIRST_DAY_LABEL, kTextRangeFromLabel},
    {IDX_LAST_DAY, kTextRangeLastDay},
    {IDC_LAST_DAY_LABEL, kTextRangeToLabel},
};

INT_PTR OnInitDialog(HWND dialog, LPARAM answer) {
    KeepAnswer(dialog, answer);
    ApplyDialogTexts(dialog, kTexts);
    LimitToProfileName(dialog, IDE_OPPONENT_NAME);
    // The template lists OK and キャンセル first, which would open the dialog
    // on OK; it opens on its first field, and Tab then runs through the
    // fields to the buttons.
    SetFocus(GetDlgItem(dialog, IDX_OPPONENT_NAME));
    return FALSE;
}

// The boxes are not automatic: the click turns the box and its partner over.
void OnBoxClicked(HWND dialog, const BoxPartner& box) {
    bool wasTicked = Ticked(dialog, box.box);
    CheckDlgButton(dialog, box.box, wasTicked ? BST_UNCHECKED : BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, box.partner), !wasTicked);
}

void OnOk(HWND dialog) {
    CustomPeriodAnswer answer = {};
    answer.opponentNameUsed = Ticked(dialog, IDX_OPPONENT_NAME);
    answer.firstDayUsed = Ticked(dialog, IDX_FIRST_DAY);
    answer.lastDayUsed = Ticked(dialog, IDX_LAST_DAY);
    if (!ReadDayRange(dialog, answer.firstDayUsed, answer.lastDayUsed, &answer.firstDay, &answer.lastDay)) return;
    if (answer.opponentNameUsed && !ReadProfileName(dialog, IDE_OPPONENT_NAME, answer.opponentName)) return;
    AnswerOf<CustomPeriodAnswer>(dialog) = answer;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK CustomPeriodDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, lParam);
    case WM_COMMAND:
        return OnFilterCommand(dialog, LOWORD(wParam), OnOk, kBoxPartners, sizeof kBoxPartners / sizeof kBoxPartners[0],
                               OnBoxClicked);
    default:
        return FALSE;
    }
}

}  // namespace

bool AskCustomPeriod(HWND owner, CustomPeriodAnswer* answer) {
    return AskDialog(owner, IDD_CUSTOM_PERIOD, CustomPeriodDialog, answer);
}
