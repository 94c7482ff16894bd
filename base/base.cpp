/*
 * Backs the program's heap strings, exit list, text formatting and file writing with the process
 * heap and a few Win32 calls. Strings allocate through DefaultAllocator, whose heap is null until
 * ConstructDefaultAllocator runs, so that call has to precede the first Construct. The exit list
 * takes its memory from the process heap directly and does not depend on that order. A FileWriter
 * goes through Open, its writes and Finish, and its failed flag carries a failure from one call to
 * the next.
 */
#include "base/base.h"

#include <shlwapi.h>

HeapAllocator DefaultAllocator;

void ConstructDefaultAllocator() { DefaultAllocator.heap = GetProcessHeap(); }

void* HeapAllocator::Allocate(uint32_t bytes) {
    return HeapAlloc(heap, HEAP_GENERATE_EXCEPTIONS, bytes);
}

void* HeapAllocator::Reallocate(void* block, uint32_t bytes) {
    return HeapReAlloc(heap, HEAP_GENERATE_EXCEPTIONS, block, bytes);
}

uint32_t HeapAllocator::Size(void* block) {
    return static_cast<uint32_t>(HeapSize(heap, 0, block));
}

void HeapAllocator::Free(void* block) {
    HeapFree(heap, 0, block);
}

void RaiseBoundsFault() {
    RaiseException(EXCEPTION_ARRAY_BOUNDS_EXCEEDED, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // A non-continuable exception never returns; this only satisfies the compiler.
    ExitProcess(EXCEPTION_ARRAY_BOUNDS_EXCEEDED);
}

void OwnedString::Construct() {
    allocator = &DefaultAllocator;
    data = static_cast<char*>(allocator->Allocate(1));
    data[0] = '\0';
    capacity = 1;
    length = 0;
}

// The block holds the text and its terminator: "abc" gives length 3 and capacity 4.
void OwnedString::Construct(const char* text) {
    allocator = &DefaultAllocator;
    length = static_cast<uint32_t>(lstrlenA(text));
    capacity = length + 1;
    data = static_cast<char*>(allocator->Allocate(capacity));
    memcpy(data, text, capacity);
}

// Leaves data null, so a second Destroy does nothing. Assign and Append resize an existing block,
// so the string needs Construct again before either is used.
void OwnedString::Destroy() {
    if (data) allocator->Free(data);
    data = nullptr;
    capacity = 0;
    length = 0;
}

OwnedString& OwnedString::Assign(const char* text) {
    uint32_t n = static_cast<uint32_t>(lstrlenA(text));
    // The text may lie inside our own buffer; copy it out before reallocating.
    char* copy = static_cast<char*>(allocator->Allocate(n + 1));
    memcpy(copy, text, n + 1);
    data = static_cast<char*>(allocator->Reallocate(data, n + 1));
    memcpy(data, copy, n + 1);
    allocator->Free(copy);
    capacity = n + 1;
    length = n;
    return *this;
}

// Unlike Assign, this reads the text after the reallocation, which may move the block, so the text
// must come from outside this string's own buffer.
OwnedString& OwnedString::Append(const char* text) {
    uint32_t n = static_cast<uint32_t>(lstrlenA(text));
    data = static_cast<char*>(allocator->Reallocate(data, length + n + 1));
    capacity = length + n + 1;
    memmove(data + length, text, n + 1);
    length += n;
    return *this;
}

OwnedString& OwnedString::AppendPath(const char* component) {
    uint32_t n = static_cast<uint32_t>(lstrlenA(component));
    // Room for the whole component, one added backslash and the terminator; capacity stays larger
    // than the text needs when leading backslashes are dropped or none is added.
    data = static_cast<char*>(allocator->Reallocate(data, length + n + 2));
    capacity = length + n + 2;
    // PathAppendA assumes MAX_PATH room; join by hand for paths of any length.
    bool endsWithSlash = EndsWithSeparator(data, length);
    const char* rest = component;
    while (*rest == '\\') ++rest;
    uint32_t restLength = n - static_cast<uint32_t>(rest - component);
    // An empty string gets no leading backslash: "C:\" with "\Log" gives "C:\Log", and "C:\Data"
    // with "x.db" gives "C:\Data\x.db".
    if (length > 0 && !endsWithSlash && restLength > 0) {
        data[length++] = '\\';
    }
    memmove(data + length, rest, restLength + 1);
    length += restLength;
    return *this;
}

static ExitFunction* exitList = nullptr;
static uint32_t exitCount = 0;

int RegisterExit(ExitFunction fn) {
    uint32_t bytes = (exitCount + 1) * sizeof(ExitFunction);
    if (exitList) {
        exitList = static_cast<ExitFunction*>(HeapReAlloc(GetProcessHeap(), 0, exitList, bytes));
    } else {
        exitList = static_cast<ExitFunction*>(HeapNew(bytes));
    }
    exitList[exitCount++] = fn;
    return 0;
}

void RunExitFunctions() {
    // The count and the list are read anew on each pass, so a function registered by a running
    // exit function is still run, after the others.
    for (uint32_t i = 0; i < exitCount; ++i) exitList[i]();
    if (exitList) HeapDelete(exitList);
    exitList = nullptr;
    exitCount = 0;
}

char* FormatTextV(char* buf, const char* format, va_list args) {
    wvnsprintfA(buf, 1000, format, args);
    return buf;
}

char* FormatText(char* buf, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatTextV(buf, format, args);
    va_end(args);
    return buf;
}

HRESULT FileWriter::Open(const FilePath& path, DWORD creationDisposition) {
    handle.Reset(path.Empty() ? INVALID_HANDLE_VALUE
                              : CreateFileW(path.Get(), GENERIC_WRITE, 0, nullptr, creationDisposition,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // Set afresh by each Open, so the failure of an earlier file does not carry over.
    failed = !handle.Valid();
    return failed ? E_FAIL : S_OK;
}

HRESULT FileWriter::Write(const void* bytes, DWORD count) {
    DWORD written = 0;
    // A short write counts as a failure. Later writes are still tried, but the flag keeps Finish
    // from answering S_OK.
    if (!handle.Valid() || !WriteFile(handle.Get(), bytes, count, &written, nullptr) || written != count) {
        failed = true;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT FileWriter::Flush() {
    if (!handle.Valid() || !FlushFileBuffers(handle.Get())) {
        failed = true;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT FileWriter::Finish() {
    // A file that never opened has nothing to close and still failed.
    bool ok = handle.Valid() && !failed;
    if (!handle.Reset()) ok = false;
    failed = false;
    return ok ? S_OK : E_FAIL;
}

HRESULT FileWriter::Print(const char* format, ...) {
    // 1024 characters and the terminator, the most a line may carry.
    char buf[1025];
    va_list args;
    va_start(args, format);
    wvnsprintfA(buf, sizeof buf, format, args);
    va_end(args);
    return Write(buf, static_cast<DWORD>(lstrlenA(buf)));
}

void* ZeroFill(void* destination, uint32_t bytes) {
    uint32_t* words = static_cast<uint32_t*>(destination);
    uint32_t wordCount = bytes / 4;
    // Whole words first, then the remaining bytes: 10 bytes are two words and a tail of two.
    for (uint32_t i = 0; i < wordCount; ++i) words[i] = 0;
    unsigned char* tail = reinterpret_cast<unsigned char*>(words + wordCount);
    for (uint32_t i = 0; i < bytes % 4; ++i) tail[i] = 0;
    return destination;
}

void* HeapNew(uint32_t bytes) {
    return HeapAlloc(GetProcessHeap(), 0, bytes);
}

void HeapDelete(void* block) {
    HeapFree(GetProcessHeap(), 0, block);
}
