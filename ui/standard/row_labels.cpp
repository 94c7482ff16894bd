#include "ui/standard/row_labels.h"

OwnedString VsLabels[kRowLabelCount];
OwnedString WithLabels[kRowLabelCount];

namespace {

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
