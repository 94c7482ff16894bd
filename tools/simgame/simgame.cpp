// simgame: a stand-in for the game process, for the tests and the
// demonstration. It opens a top-level window that the watcher can find and
// keeps the game's values at the addresses of the default address profile,
// changed by commands on standard input. See README.md beside this file for
// the command language.
#include <windows.h>
#include <aclapi.h>

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The image loads at 0x400000, so this block covers the game's fixed
// addresses (0x6E6244 ... 0x6ECE7C). VirtualAlloc at those addresses fails
// under Wine, whose own allocations already use that range.
const uint32_t kMemoryBytes = 4u << 20;
alignas(4096) unsigned char Memory[kMemoryBytes];

// The fixed addresses of game version 1.06 (the program's default profile).
const uint32_t kPBattleMgr = 0x6E6244;
const uint32_t kPNetObject = 0x6E62FC;
const uint32_t kCommMode = 0x6E62EC;
const uint32_t kLCharId = 0x6E6FF0;
const uint32_t kRCharId = 0x6E7010;
const uint32_t kSceneId = 0x6ECE7C;
// Offsets inside the objects.
const uint32_t kLCharOfs = 0x0C;
const uint32_t kRCharOfs = 0x10;
const uint32_t kBtlModeOfs = 0x88;
const uint32_t kLProfOfs = 0x04;
const uint32_t kRProfOfs = 0x24;
const uint32_t kAdrBegOfs = 0x4B0;
const uint32_t kToAddrOfs = 0x3E0;
const uint32_t kWinCntOfs = 0x4E8;
const uint32_t kNameBytes = 32;

// Where this program puts the objects the pointers lead to; chosen inside
// the block and away from the fixed addresses.
const uint32_t kBattleMgrAt = 0x720000;
const uint32_t kLeftCharAt = 0x721000;
const uint32_t kRightCharAt = 0x722000;
const uint32_t kNetObjectAt = 0x730000;
const uint32_t kAddrEntryAt = 0x732000;

HWND MainWindow;
CRITICAL_SECTION OutputLock;

uint32_t MemoryBase() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Memory)); }

bool Covers(uint32_t address, uint32_t bytes) {
    uint32_t base = MemoryBase();
    return address >= base && address - base <= kMemoryBytes - bytes;
}

unsigned char* At(uint32_t address) { return Memory + (address - MemoryBase()); }

void Put32(uint32_t address, uint32_t value) {
    // Aligned 32-bit stores are atomic, so a reader never sees half a value.
    *reinterpret_cast<volatile uint32_t*>(At(address)) = value;
}
uint32_t Get32(uint32_t address) { return *reinterpret_cast<volatile uint32_t*>(At(address)); }

void PutName(uint32_t address, const char* text, uint32_t length) {
    unsigned char* p = At(address);
    memset(p, 0, kNameBytes);
    memcpy(p, text, length < kNameBytes ? length : kNameBytes);
}

void Reply(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0) n = 0;
    if (n > static_cast<int>(sizeof line) - 3) n = sizeof line - 3;
    line[n++] = '\n';
    EnterCriticalSection(&OutputLock);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, n, &written, nullptr);
    FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
    LeaveCriticalSection(&OutputLock);
}

// The objects behind the pointers, in the state of a fresh game.
void LayOutMemory() {
    Put32(kPBattleMgr, kBattleMgrAt);
    Put32(kBattleMgrAt + kLCharOfs, kLeftCharAt);
    Put32(kBattleMgrAt + kRCharOfs, kRightCharAt);
    Put32(kPNetObject, kNetObjectAt);
    Put32(kNetObjectAt + kAdrBegOfs, kAddrEntryAt);
}

// Decimal, or hexadecimal with 0x; a leading minus is allowed (-1).
bool ParseNumber(const char* text, uint32_t* value) {
    if (!*text) return false;
    char* end = nullptr;
    bool negative = *text == '-';
    const char* digits = negative ? text + 1 : text;
    unsigned long v = strtoul(digits, &end, 0);
    if (*end || end == digits) return false;
    *value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return true;
}

// %XX escapes let a name carry spaces and any byte; everything else is copied.
uint32_t DecodeText(const char* text, char* out, uint32_t capacity) {
    uint32_t n = 0;
    for (const char* p = text; *p && n < capacity; ++p) {
        if (p[0] == '%' && isxdigit(static_cast<unsigned char>(p[1])) &&
            isxdigit(static_cast<unsigned char>(p[2]))) {
            char hex[3] = {p[1], p[2], 0};
            out[n++] = static_cast<char>(strtoul(hex, nullptr, 16));
            p += 2;
        } else {
            out[n++] = *p;
        }
    }
    return n;
}

// The named values: where each lies and how wide it is.
struct Field {
    const char* name;
    uint32_t (*address)();
    uint32_t bytes;  // 1 or 4; 0 for a name
};

uint32_t BattleManager() { return Get32(kPBattleMgr); }
uint32_t NetObject() { return Get32(kPNetObject); }

const Field kFields[] = {
    {"scene", [] { return kSceneId; }, 4},
    {"comm", [] { return kCommMode; }, 4},
    {"battle", [] { return BattleManager() + kBtlModeOfs; }, 4},
    {"lchar", [] { return kLCharId; }, 4},
    {"rchar", [] { return kRCharId; }, 4},
    {"lwins", [] { return Get32(BattleManager() + kLCharOfs) + kWinCntOfs; }, 1},
    {"rwins", [] { return Get32(BattleManager() + kRCharOfs) + kWinCntOfs; }, 1},
    {"peer", [] { return Get32(NetObject() + kAdrBegOfs) + 4; }, 4},
    {"peerend", [] { return Get32(NetObject() + kAdrBegOfs) + 0x10; }, 4},
    {"targetfamily", [] { return NetObject() + kToAddrOfs; }, 4},
    {"target", [] { return NetObject() + kToAddrOfs + 4; }, 4},
    {"battlemgr", [] { return kPBattleMgr; }, 4},
    {"netobj", [] { return kPNetObject; }, 4},
    {"lname", [] { return NetObject() + kLProfOfs; }, 0},
    {"rname", [] { return NetObject() + kRProfOfs; }, 0},
};

const Field* FindField(const char* name) {
    for (const Field& f : kFields) {
        if (strcmp(f.name, name) == 0) return &f;
    }
    return nullptr;
}

// Writes a named value; false when its place lies outside the block (for
// instance behind a pointer that was set to 0).
bool SetField(const Field& field, const char* text) {
    uint32_t address = field.address();
    if (field.bytes == 0) {
        if (!Covers(address, kNameBytes)) return false;
        char name[kNameBytes];
        PutName(address, name, DecodeText(text, name, kNameBytes));
        return true;
    }
    uint32_t value;
    if (!ParseNumber(text, &value) || !Covers(address, field.bytes)) return false;
    if (field.bytes == 1) {
        *At(address) = static_cast<unsigned char>(value);
    } else {
        Put32(address, value);
    }
    return true;
}

bool SetNamed(const char* name, const char* text) {
    const Field* f = FindField(name);
    return f && SetField(*f, text);
}

// The process DACL decides which rights OpenProcess from another process gets.
bool SetProcessAccess(DWORD rights) {
    BYTE aclBuffer[256];
    ACL* acl = reinterpret_cast<ACL*>(aclBuffer);
    if (!InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION)) return false;
    if (rights) {
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
        BOOL added = AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone);
        FreeSid(everyone);
        if (!added) return false;
    }
    return SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                           nullptr) == ERROR_SUCCESS;
}

// match key=value ...: a whole match, from the start of play to its end.
bool PlayMatch(char* args, char* error, size_t errorSize) {
    const char* scene = "13";
    const char* end[2][2] = {{"lwins", "0"}, {"rwins", "0"}};
    uint32_t playMs = 300;
    // The match starts: the watcher sees a battle mode other than 4 first.
    if (!SetNamed("battle", "1") || !SetNamed("scene", "5")) {
        snprintf(error, errorSize, "no battle manager");
        return false;
    }
    SetNamed("lwins", "0");
    SetNamed("rwins", "0");
    for (char* token = strtok(args, " "); token; token = strtok(nullptr, " ")) {
        char* eq = strchr(token, '=');
        if (!eq) {
            snprintf(error, errorSize, "expected key=value: %s", token);
            return false;
        }
        *eq = '\0';
        const char* key = token;
        const char* value = eq + 1;
        bool ok = true;
        if (strcmp(key, "scene") == 0) {
            scene = value;
        } else if (strcmp(key, "lwins") == 0) {
            end[0][1] = value;
        } else if (strcmp(key, "rwins") == 0) {
            end[1][1] = value;
        } else if (strcmp(key, "play") == 0) {
            ok = ParseNumber(value, &playMs);
        } else if (strcmp(key, "peer") == 0) {
            // Mode 4 finds the peer in the address list, mode 5 in the
            // destination record: give both the same address.
            ok = SetNamed("peerend", "0") && SetNamed("peer", value) &&
                 SetNamed("targetfamily", "2") && SetNamed("target", value);
        } else if (strcmp(key, "lchar") == 0 || strcmp(key, "rchar") == 0 || strcmp(key, "comm") == 0 ||
                   strcmp(key, "lname") == 0 || strcmp(key, "rname") == 0) {
            ok = SetNamed(key, value);
        } else {
            ok = false;
        }
        if (!ok) {
            snprintf(error, errorSize, "bad %s=%s", key, value);
            return false;
        }
    }
    InvalidateRect(MainWindow, nullptr, TRUE);
    Sleep(playMs);
    // The end: rounds, then the result scene, then battle mode 4 last, the
    // moment the watcher takes for the end of the match.
    if (!SetNamed(end[0][0], end[0][1]) || !SetNamed(end[1][0], end[1][1]) || !SetNamed("scene", scene)) {
        snprintf(error, errorSize, "bad rounds or scene");
        return false;
    }
    SetNamed("battle", "4");
    return true;
}

// One command line; the reply is one line beginning with "ok" or "error".
bool RunCommand(char* line) {
    char* rest = line;
    while (*rest == ' ') ++rest;
    char* command = rest;
    while (*rest && *rest != ' ') ++rest;
    if (*rest) *rest++ = '\0';
    char error[200] = "";
    bool ok = false;
    if (strcmp(command, "set") == 0) {
        char* name = rest;
        while (*rest && *rest != ' ') ++rest;
        if (*rest) *rest++ = '\0';
        const Field* field = FindField(name);
        ok = field && SetField(*field, rest);
        if (!ok) snprintf(error, sizeof error, "cannot set %s", name);
        if (ok) Reply("ok set %s", name);
    } else if (strcmp(command, "poke") == 0 || strcmp(command, "pokeb") == 0) {
        uint32_t address, value;
        char* valueText = strchr(rest, ' ');
        if (valueText) *valueText++ = '\0';
        uint32_t bytes = command[4] == 'b' ? 1 : 4;
        ok = valueText && ParseNumber(rest, &address) && ParseNumber(valueText, &value) && Covers(address, bytes);
        if (ok) {
            if (bytes == 1) {
                *At(address) = static_cast<unsigned char>(value);
            } else {
                memcpy(At(address), &value, 4);
            }
            Reply("ok %s", command);
        } else {
            snprintf(error, sizeof error, "address outside 0x%X..0x%X", MemoryBase(), MemoryBase() + kMemoryBytes);
        }
    } else if (strcmp(command, "match") == 0) {
        ok = PlayMatch(rest, error, sizeof error);
        if (ok) Reply("ok match");
    } else if (strcmp(command, "access") == 0) {
        uint32_t rights;
        ok = ParseNumber(rest, &rights) && SetProcessAccess(rights);
        if (ok) Reply("ok access");
        else snprintf(error, sizeof error, "cannot set the process access");
    } else if (strcmp(command, "quit") == 0) {
        Reply("ok quit");
        return false;
    } else {
        snprintf(error, sizeof error, "unknown command %s", command);
    }
    if (!ok) Reply("error %s", error);
    InvalidateRect(MainWindow, nullptr, TRUE);
    return true;
}

DWORD WINAPI InputThread(void*) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char line[1024];
    DWORD used = 0;
    for (;;) {
        DWORD got = 0;
        char c;
        // End of input ends the game too, so a driver that dies leaves no game behind.
        if (!ReadFile(input, &c, 1, &got, nullptr) || got == 0) break;
        if (c == '\r') continue;
        if (c != '\n') {
            if (used < sizeof line - 1) line[used++] = c;
            continue;
        }
        line[used] = '\0';
        used = 0;
        if (line[0] == '\0') continue;
        if (!RunCommand(line)) break;
    }
    ExitProcess(0);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    char text[256];
    uint32_t bm = BattleManager();
    uint32_t battle = Covers(bm + kBtlModeOfs, 4) ? Get32(bm + kBtlModeOfs) : 0xFFFFFFFF;
    int n = snprintf(text, sizeof text, "scene %d  battle %d  comm %d  chars %d vs %d", static_cast<int>(Get32(kSceneId)),
                     static_cast<int>(battle), static_cast<int>(Get32(kCommMode)),
                     static_cast<int>(Get32(kLCharId)), static_cast<int>(Get32(kRCharId)));
    TextOutA(dc, 8, 8, text, n);
    EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// --class NAME and --title TEXT override the window's class and title;
// --show shows the window (hidden, it cannot take the focus from tests that
// type into windows of their own).
void ReadArguments(int argc, char** argv, const char** className, const char** title, bool* show) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--show") == 0) *show = true;
        else if (i + 1 < argc && strcmp(argv[i], "--class") == 0) *className = argv[++i];
        else if (i + 1 < argc && strcmp(argv[i], "--title") == 0) *title = argv[++i];
    }
}

}  // namespace

int main(int argc, char** argv) {
    InitializeCriticalSection(&OutputLock);
    const char* className = "th105_106";
    const char* title = "東方緋想天 Ver1.06";
    bool show = false;
    ReadArguments(argc, argv, &className, &title, &show);

    if (!Covers(kPBattleMgr, 4) || !Covers(kSceneId, 4) || !Covers(kNetObjectAt + 0x1000, 4)) {
        Reply("error memory block at 0x%X does not cover the game's addresses", MemoryBase());
        return 2;
    }
    LayOutMemory();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) {
        Reply("error cannot register the window class");
        return 2;
    }
    MainWindow = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 360, 120,
                                 nullptr, nullptr, instance, nullptr);
    if (!MainWindow) {
        Reply("error cannot create the window");
        return 2;
    }
    if (show) ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
    Reply("ready pid=%lu hwnd=0x%lX", GetCurrentProcessId(), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(MainWindow)));

    HANDLE input = CreateThread(nullptr, 0, InputThread, nullptr, 0, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The input thread may still be blocked in ReadFile; the process ends anyway.
    if (input) CloseHandle(input);
    ExitProcess(0);
}
