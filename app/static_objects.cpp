#include "app/static_objects.h"

#include "base/base.h"
#include "store/record_journal.h"
#include "store/store.h"
#include "ui/shortcuts/shortcut_entry.h"
#include "ui/standard/row_labels.h"

namespace {

// The program's one store: its connection, the file's path and what is kept
// with them, for the whole run.
Store TheStore;

void DestroyProgramStore() { DestroyStore(TheStore); }

void ConstructProgramStore() {
    ConstructStore(TheStore);
    UseProgramStore(TheStore);
    RegisterExit(DestroyProgramStore);
}

typedef void (*Constructor)();

// Each object lives with the module that owns it; this table only fixes the
// order. The allocator comes first, then every object that allocates; the
// exit functions run in the same order.
const Constructor kConstructors[] = {
    ConstructDefaultAllocator,
    ConstructCorrectionJournal,
    ConstructProgramStore,
    ConstructRowLabels,
    ConstructShortcutList,
    nullptr,
};

}  // namespace

void RunStaticConstructors() {
    for (Constructor c : kConstructors) {
        if (c) c();
    }
}
