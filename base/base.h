// The program's own base layer: one allocator over the process heap, heap
// strings, growable arrays of fixed-size records, the exit list, and a few
// small routines. Nothing here throws: a failed allocation raises the heap's
// structured exception and a bad index raises the array-bounds fault, both
// of which end the process.
#pragma once

#include <windows.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>

#include "base/file_path.h"
#include "base/owned_handles.h"

struct Allocator {
    virtual void* Allocate(uint32_t bytes) = 0;
    virtual void* Reallocate(void* block, uint32_t bytes) = 0;
    virtual uint32_t Size(void* block) = 0;
    virtual void Free(void* block) = 0;
};

struct HeapAllocator : Allocator {
    HANDLE heap;
    constexpr HeapAllocator() : heap(nullptr) {}
    void* Allocate(uint32_t bytes) override;
    void* Reallocate(void* block, uint32_t bytes) override;
    uint32_t Size(void* block) override;
    void Free(void* block) override;
};

// The one allocator behind every string and array of the program.
extern HeapAllocator DefaultAllocator;
// The first static constructor: gives the allocator the process heap.
void ConstructDefaultAllocator();

// Raises EXCEPTION_ARRAY_BOUNDS_EXCEEDED as a non-continuable exception.
[[noreturn]] void RaiseBoundsFault();

// A zero-terminated heap string of the program's text (Shift_JIS). Global strings are
// constant-initialised to all zero and built by the static constructors;
// local ones use LocalString, which constructs and destroys itself.
struct OwnedString {
    Allocator* allocator;
    char* data;
    uint32_t capacity;
    uint32_t length;

    void Construct();
    void Construct(const char* text);
    void Destroy();
    OwnedString& Assign(const char* text);
    OwnedString& Append(const char* text);
    // Joins a path component with exactly one backslash, as PathAppendA does.
    OwnedString& AppendPath(const char* component);
};

struct LocalString : OwnedString {
    LocalString() { Construct(); }
    explicit LocalString(const char* text) { Construct(text); }
    ~LocalString() { Destroy(); }
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;
};

// A growable array of plain records; every Push reallocates to the exact count.
template <typename T>
struct FixedArray {
    Allocator* allocator;
    T* data;
    uint32_t count;
    uint32_t capacity;

    void Push(const T& element) {
        uint32_t bytes = (count + 1) * sizeof(T);
        data = static_cast<T*>(data ? allocator->Reallocate(data, bytes) : allocator->Allocate(bytes));
        capacity = count + 1;
        memcpy(&data[count], &element, sizeof(T));
        count += 1;
    }
    T& At(uint32_t index) {
        if (index >= count) RaiseBoundsFault();
        return data[index];
    }
    void Clear() {
        if (data) allocator->Free(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }
};

// A local array that frees its buffer when it goes out of scope.
template <typename T>
struct LocalArray : FixedArray<T> {
    LocalArray() : FixedArray<T>{&DefaultAllocator, nullptr, 0, 0} {}
    ~LocalArray() { this->Clear(); }
    LocalArray(const LocalArray&) = delete;
    LocalArray& operator=(const LocalArray&) = delete;
};

typedef void (*ExitFunction)();
// Appends to the exit list; the entry point runs the list first-registered first.
int RegisterExit(ExitFunction fn);
void RunExitFunctions();

// printf-style formatting (wvnsprintfA) cut at 999 characters; buf holds at least 1000 bytes.
char* FormatText(char* buf, const char* format, ...);
char* FormatTextV(char* buf, const char* format, va_list args);

// A file being written. Every call reports its own failure, and a failure
// stays: Finish answers S_OK only when the file opened, every byte of every
// write reached it and it closed, so a caller may write a whole file and ask once.
struct FileWriter {
    OwnedHandle handle;
    bool failed = false;

    // Opens for writing with no sharing; S_OK or E_FAIL.
    HRESULT Open(const FilePath& path, DWORD creationDisposition);
    // E_FAIL when the file is not open, the system refuses or takes fewer bytes.
    HRESULT Write(const void* bytes, DWORD count);
    // Formats into 1024 bytes (wvsprintfA) and writes the text without terminator.
    HRESULT Print(const char* format, ...);
    // Has the system put what it holds of the file on the disk; E_FAIL (and
    // the failure stays) when it cannot.
    HRESULT Flush();
    // Closes the file; S_OK when nothing failed since Open.
    HRESULT Finish();
};

void* ZeroFill(void* destination, uint32_t bytes);

// Plain process-heap blocks without failure exceptions.
void* HeapNew(uint32_t bytes);
void HeapDelete(void* block);
