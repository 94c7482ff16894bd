/*
 * Fills a menu from a table of items and greys or enables its undo and redo commands from the
 * journal's state.
 */
#include "ui/common/system_menu.h"

#include "store/record_journal.h"

void InsertSystemMenuItems(HMENU menu, const SystemMenuItem* items, int count, const PeriodMenu* periods,
                           Period current) {
    // Counts what was inserted, not the table's index: a period entry may add several items or
    // none, and the next item must still follow the last one.
    UINT position = 0;
    for (int i = 0; i < count; ++i) {
        const SystemMenuItem& item = items[i];
        if (!item.text.Empty()) {
            WideRef text(item.text);
            InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING | item.flags, item.id, text.Get());
        } else if (item.id == kPeriodItems && periods) {
            for (int p = 0; p < periods->count; ++p) {
                const PeriodCommand& period = periods->items[p];
                UINT check = period.period == current ? MF_CHECKED : 0;
                InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING | check, period.command,
                            WideText(PeriodLabelText(period.period)));
            }
        } else {
            // A period entry also ends here when the caller gave no period menu, so it shows as a
            // separator.
            InsertMenuW(menu, position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        }
    }
}

// Sets both states afresh at each call, so an item greyed earlier is enabled again once the
// journal allows it.
void EnableUndoItems(HMENU menu, UINT undoCommand, UINT redoCommand) {
    EnableMenuItem(menu, undoCommand, MF_BYCOMMAND | (CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, redoCommand, MF_BYCOMMAND | (CanRedo() ? MF_ENABLED : MF_GRAYED));
}
