#include "app/static_objects.h"

#include "app/base.h"
#include "app/match_record.h"
#include "app/settings.h"
#include "store/database_path.h"
#include "store/journal_stacks.h"
#include "store/record_filter.h"
#include "ui/shortcuts/shortcut_entry.h"
#include "ui/standard/row_labels.h"

// Arrays need no code to exist: they start empty, pointing at the allocator.
RecordArray UndoStack = {&DefaultAllocator, nullptr, 0, 0};
RecordArray RedoStack = {&DefaultAllocator, nullptr, 0, 0};
OwnedString DatabasePathAnsi;
OwnedString DatabasePathUtf8;
OwnedString VsLabels[kRowLabelCount];
OwnedString WithLabels[kRowLabelCount];
RecordFilter StandardCustomFilter = {&DefaultAllocator, nullptr, 0, 0};
RecordFilter QibCustomFilter = {&DefaultAllocator, nullptr, 0, 0};
ShortcutList Shortcuts = {&DefaultAllocator, nullptr, 0, 0};

namespace {

void ConstructAllocator() { DefaultAllocator.heap = GetProcessHeap(); }

void DestroyAppDirectory() { AppDirectory.Destroy(); }
void ConstructAppDirectory() { AppDirectory.Construct(); RegisterExit(DestroyAppDirectory); }

void DestroySettingsPath() { SettingsPath.Destroy(); }
void ConstructSettingsPath() { SettingsPath.Construct(); RegisterExit(DestroySettingsPath); }

void DestroyUndoStack() { UndoStack.Clear(); }
void ConstructUndoStack() { RegisterExit(DestroyUndoStack); }

void DestroyRedoStack() { RedoStack.Clear(); }
void ConstructRedoStack() { RegisterExit(DestroyRedoStack); }

void DestroyDatabasePathAnsi() { DatabasePathAnsi.Destroy(); }
void ConstructDatabasePathAnsi() { DatabasePathAnsi.Construct(); RegisterExit(DestroyDatabasePathAnsi); }

void DestroyDatabasePathUtf8() { DatabasePathUtf8.Destroy(); }
void ConstructDatabasePathUtf8() { DatabasePathUtf8.Construct(); RegisterExit(DestroyDatabasePathUtf8); }

void DestroyLabelSet(OwnedString* labels) {
    for (int i = kRowLabelCount - 1; i >= 0; --i) labels[i].Destroy();
}
void DestroyVsLabels() { DestroyLabelSet(VsLabels); }
void DestroyWithLabels() { DestroyLabelSet(WithLabels); }
void ConstructVsLabels() {
    for (OwnedString& s : VsLabels) s.Construct();
    RegisterExit(DestroyVsLabels);
}
void ConstructWithLabels() {
    for (OwnedString& s : WithLabels) s.Construct();
    RegisterExit(DestroyWithLabels);
}

void DestroyStandardCustomFilter() { StandardCustomFilter.Clear(); }
void ConstructStandardCustomFilter() { RegisterExit(DestroyStandardCustomFilter); }

void DestroyQibCustomFilter() { QibCustomFilter.Clear(); }
void ConstructQibCustomFilter() { RegisterExit(DestroyQibCustomFilter); }

void DestroyShortcuts() { Shortcuts.Clear(); }
void ConstructShortcuts() { RegisterExit(DestroyShortcuts); }

typedef void (*Constructor)();

// Order matters: the allocator first, then every object that allocates.
const Constructor kConstructors[] = {
    ConstructAllocator,
    ConstructAppDirectory,
    ConstructSettingsPath,
    ConstructUndoStack,
    ConstructRedoStack,
    ConstructDatabasePathAnsi,
    ConstructDatabasePathUtf8,
    ConstructVsLabels,
    ConstructWithLabels,
    ConstructStandardCustomFilter,
    ConstructQibCustomFilter,
    ConstructShortcuts,
    nullptr,
};

}  // namespace

void RunStaticConstructors() {
    for (Constructor c : kConstructors) {
        if (c) c();
    }
}
