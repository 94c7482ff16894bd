#include "app/static_objects.h"

#include "base/base.h"
#include "store/record_journal.h"
#include "ui/shortcuts/shortcut_entry.h"
#include "ui/standard/row_labels.h"

namespace {

typedef void (*Constructor)();

// Each object lives with the module that owns it; this table only fixes the
// order. The allocator comes first, then every object that allocates; the
// exit functions run in the same order.
const Constructor kConstructors[] = {
    ConstructDefaultAllocator,
    ConstructCorrectionJournal,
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
