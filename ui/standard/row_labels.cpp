/*
 * Keeps two parallel sets of row labels, constructed once, refilled in the current language
 * whenever a standard window is made, and then read by row.
 */
#include "ui/standard/row_labels.h"
#include "base/texts.h"

#include "base/match_record.h"

namespace {

OwnedString VsLabels[kRowLabelCount];
OwnedString WithLabels[kRowLabelCount];

void DestroyLabelSet(OwnedString* labels) {
    for (int i = kRowLabelCount - 1; i >= 0; --i) labels[i].Destroy();
}
void DestroyVsLabels() { DestroyLabelSet(VsLabels); }
void DestroyWithLabels() { DestroyLabelSet(WithLabels); }

}  // namespace

void ConstructRowLabels() {
    for (OwnedString& s : VsLabels) s.Construct();
    RegisterExit(DestroyVsLabels);
    for (OwnedString& s : WithLabels) s.Construct();
    RegisterExit(DestroyWithLabels);
}

void BuildRowLabels() {
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        const char* name = CharacterFullName(kSlotToCharacter[slot]);
        char label[256];
        // Both labels share one buffer, so this one must be stored before the next is formatted.
        VsLabels[slot].Assign(FormatText(label, Text(kTextRowVs), name));
        WithLabels[slot].Assign(FormatText(label, Text(kTextRowWith), name));
    }
    // The loop fills rows 0 to 14; row 15 is the sum.
    VsLabels[kCharacterCount].Assign(Text(kTextRowSubtotal));
    WithLabels[kCharacterCount].Assign(Text(kTextRowTotal));
}

// Points into the stored label, so a later BuildRowLabels may invalidate it; row is unchecked and
// must be 0 to 15.
const char* RowLabel(bool withSet, int row) { return (withSet ? WithLabels : VsLabels)[row].data; }
