// The shortcut list and the accelerator table built from it.
#include "ui/shortcuts/shortcuts.h"

namespace {

ShortcutList Shortcuts = {&DefaultAllocator, nullptr, 0, 0};

HACCEL AcceleratorTable;

void DestroyShortcutList() { Shortcuts.Clear(); }

// Accelerator flags share their bit values with the key's modifier byte, so
// the byte is kept as it is and only made a virtual-key entry.
ACCEL AcceleratorFor(const ShortcutEntry& entry, int index) {
    ACCEL accel;
    accel.fVirt = static_cast<BYTE>((entry.key >> 8) | FVIRTKEY | FNOINVERT);
    accel.key = static_cast<WORD>(entry.key & 0xFF);
    accel.cmd = static_cast<WORD>(kFirstShortcutCommand + index);
    return accel;
}

}  // namespace

void ConstructShortcutList() { RegisterExit(DestroyShortcutList); }

bool RebuildShortcuts(const ShortcutEntry* entries, int count) {
    HACCEL table = nullptr;
    if (count > 0) {
        LocalArray<ACCEL> accels;
        for (int i = 0; i < count; ++i) accels.Push(AcceleratorFor(entries[i], i));
        table = CreateAcceleratorTableA(accels.data, count);
        if (!table) return false;
    }
    // Copied before the old list goes, in case the entries are the list itself.
    ShortcutList copy = {&DefaultAllocator, nullptr, 0, 0};
    for (int i = 0; i < count; ++i) copy.Push(entries[i]);
    if (AcceleratorTable) DestroyAcceleratorTable(AcceleratorTable);
    AcceleratorTable = table;
    Shortcuts.Clear();
    Shortcuts = copy;
    return true;
}

HACCEL ShortcutAcceleratorTable() { return AcceleratorTable; }

int ShortcutCount() { return static_cast<int>(Shortcuts.count); }

const ShortcutEntry* ShortcutEntries() { return Shortcuts.data; }

bool ShortcutAt(int index, ShortcutEntry* out) {
    if (index < 0 || index >= ShortcutCount()) return false;
    memcpy(out, &Shortcuts.At(static_cast<uint32_t>(index)), sizeof *out);
    return true;
}

void DestroyShortcutTable() {
    if (AcceleratorTable) DestroyAcceleratorTable(AcceleratorTable);
    AcceleratorTable = nullptr;
}
