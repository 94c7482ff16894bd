/*
 * Asks which matches a history window should list and hands back one answer. AskHistoryFilter runs
 * the dialog with the caller's answer as creation parameter; OnInitDialog keeps that pointer and
 * fills the controls. Commands go through OnFilterCommand, which calls OnBoxClicked for a box in
 * the table and OnOk for the OK button. OnOk has ReadAnswer collect and check the fields, then
 * writes the caller's answer and ends the dialog.
 */
#include "ui/browsers/history_filter_dialog.h"

#include <commctrl.h>
#include <limits.h>

#include "base/match_record.h"
#include "base/texts.h"
#include "res/resource.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/shown_text.h"

namespace {

// OnFilterCommand finds a clicked box by its id in this table, so a box left out would never
// enable or disable its control.
const BoxPartner kBoxPartners[] = {
    {IDX_OWN_NAME, IDE_OWN_NAME},
    {IDX_OWN_CHARACTER, IDL_OWN_CHARACTER},
    {IDX_OPPONENT_NAME, IDE_OPPONENT_NAME},
    {IDX_OPPONENT_CHARACTER, IDL_OPPONENT_CHARACTER},
    {IDX_FIRST_DAY, IDC_FIRST_DAY},
    {IDX_LAST_DAY, IDC_LAST_DAY},
    {IDX_MAX_COUNT, IDE_MAX_COUNT},
};

const DialogText kTexts[] = {
    {0, kTextHistoryFilterCaption},
    {IDC_OWN_SIDE_GROUP, kTextHistoryFilterOwnSide},
    {IDX_OWN_NAME, kTextHistoryFilterProfile},
    {IDX_OWN_CHARACTER, kTextHistoryFilterCharacter},
    {IDC_OPPONENT_SIDE_GROUP, kTextHistoryFilterOpponentSide},
    {IDX_OPPONENT_NAME, kTextHistoryFilterProfile},
    {IDX_OPPONENT_CHARACTER, kTextHistoryFilterCharacter},
    {IDC_PERIOD_GROUP, kTextHistoryFilterPeriod},
    {IDX_FIRST_DAY, kTextRangeFirstDay},
    {IDC_FIRST_DAY_LABEL, kTextRangeFromLabel},
    {IDX_LAST_DAY, kTextRangeLastDay},
    {IDC_LAST_DAY_LABEL, kTextRangeToLabel},
    {IDX_MAX_COUNT, kTextHistoryFilterMaxCount},
    {IDC_MAX_COUNT_UNIT, kTextHistoryFilterCountUnit},
    {IDCANCEL, kTextBrowsersCancel},
};

INT_PTR OnInitDialog(HWND dialog, LPARAM answer) {
    KeepAnswer(dialog, answer);
    ApplyDialogTexts(dialog, kTexts);
    const int lists[] = {IDL_OWN_CHARACTER, IDL_OPPONENT_CHARACTER};
    for (int list : lists) {
        // In id order, so that the list index is the CharacterId.
        for (int c = 0; c < kCharacterCount; ++c) {
            // The full names sit at consecutive text ids: character 3 takes text kCharacterFull0 +
            // 3 and lands at index 3, which holds only while the combo box does not sort.
            SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(WideText(static_cast<TextId>(kCharacterFull0 + c))));
        }
        // Without a selection CB_GETCURSEL answers CB_ERR, which is -1; preselecting the first
        // entry makes a box ticked without a further choice mean character 0.
        SendDlgItemMessageW(dialog, list, CB_SETCURSEL, 0, 0);
    }
    LimitToProfileName(dialog, IDE_OWN_NAME);
    LimitToProfileName(dialog, IDE_OPPONENT_NAME);
    // The control's default range runs from 100 down to 0, which turns its
    // arrows around and offers a count the OK check refuses.
    SendDlgItemMessageW(dialog, IDC_MAX_COUNT_SPIN, UDM_SETRANGE32, 1, INT_MAX);
    SendDlgItemMessageW(dialog, IDC_MAX_COUNT_SPIN, UDM_SETPOS32, 0, kInitialMaxCount);
    // The template lists the 最大件数 box last; Tab should reach it before
    // its count and the buttons, as it reads.
    HWND count = GetDlgItem(dialog, IDE_MAX_COUNT);
    // Puts the box right behind whatever precedes the count in the z-order, which is also the tab
    // order: A, count, box becomes A, box, count.
    SetWindowPos(GetDlgItem(dialog, IDX_MAX_COUNT), GetWindow(count, GW_HWNDPREV), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // TRUE leaves it to the dialog manager to focus the first tab stop.
    return TRUE;
}

// The box already shows its new tick when this runs, so the partner just follows it.
void OnBoxClicked(HWND dialog, const BoxPartner& box) {
    EnableWindow(GetDlgItem(dialog, box.partner), Ticked(dialog, box.box));
}

// False, after telling the user why, when the answer cannot be used.
bool ReadAnswer(HWND dialog, HistoryFilterAnswer* answer) {
    // Fields whose box is not ticked keep the zeros OnOk started with, and 0 is also a real
    // character id, so a value counts only together with its flag.
    answer->ownNameUsed = Ticked(dialog, IDX_OWN_NAME);
    answer->opponentNameUsed = Ticked(dialog, IDX_OPPONENT_NAME);
    answer->ownCharacterUsed = Ticked(dialog, IDX_OWN_CHARACTER);
    answer->opponentCharacterUsed = Ticked(dialog, IDX_OPPONENT_CHARACTER);
    answer->firstDayUsed = Ticked(dialog, IDX_FIRST_DAY);
    answer->lastDayUsed = Ticked(dialog, IDX_LAST_DAY);
    answer->maxCountUsed = Ticked(dialog, IDX_MAX_COUNT);
    if (answer->ownNameUsed && !ReadProfileName(dialog, IDE_OWN_NAME, answer->ownName)) return false;
    if (answer->opponentNameUsed && !ReadProfileName(dialog, IDE_OPPONENT_NAME, answer->opponentName)) return false;
    if (answer->ownCharacterUsed) {
        answer->ownCharacter = static_cast<int8_t>(SendDlgItemMessageW(dialog, IDL_OWN_CHARACTER, CB_GETCURSEL, 0, 0));
    }
    if (answer->opponentCharacterUsed) {
        answer->opponentCharacter =
            static_cast<int8_t>(SendDlgItemMessageW(dialog, IDL_OPPONENT_CHARACTER, CB_GETCURSEL, 0, 0));
    }
    // Called whatever is ticked: ReadDayRange looks at the flags itself, and with neither set it
    // accepts and writes nothing.
    if (!ReadDayRange(dialog, answer->firstDayUsed, answer->lastDayUsed, &answer->firstDay, &answer->lastDay)) {
        return false;
    }
    if (answer->maxCountUsed) {
        // A text that is no number, or lies outside the range, is an error
        // rather than whatever position the control last held.
        BOOL failed = FALSE;
        answer->maxCount = static_cast<int32_t>(
            SendDlgItemMessageW(dialog, IDC_MAX_COUNT_SPIN, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
        if (failed || answer->maxCount < 1) {
            WarnRefused(dialog, kTextHistoryFilterCountTooSmall);
            return false;
        }
    }
    return true;
}

void OnOk(HWND dialog) {
    HistoryFilterAnswer answer = {};
    if (!ReadAnswer(dialog, &answer)) return;
    // The checks ran on a local copy, so a refusal leaves the dialog open and the caller's answer
    // untouched.
    AnswerOf<HistoryFilterAnswer>(dialog) = answer;
    EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK HistoryFilterDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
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

bool AskHistoryFilter(HWND owner, HistoryFilterAnswer* answer) {
    return AskDialog(owner, IDD_HISTORY_FILTER, HistoryFilterDialog, answer);
}
