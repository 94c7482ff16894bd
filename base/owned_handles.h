// Owners of the system's handles: each closes, destroys or deselects what it
// holds when it goes, so no path out of a function forgets one. Move-only;
// the constructors are constant, so a program-wide owner needs no start-up code.
#pragma once

#include <windows.h>

// A kernel handle (a file, a process, a thread, an event), closed with CloseHandle.
class OwnedHandle {
public:
    constexpr OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return handle_; }
    // Both forms of "no handle" the system gives: null and INVALID_HANDLE_VALUE.
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    // Closes what is held (false when CloseHandle fails) and holds the new one.
    bool Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        bool closed = true;
        if (Valid()) closed = CloseHandle(handle_) != FALSE;
        handle_ = handle;
        return closed;
    }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A menu loaded or created by the program, destroyed with its submenus.
class OwnedMenu {
public:
    constexpr OwnedMenu() = default;
    explicit OwnedMenu(HMENU menu) : menu_(menu) {}
    ~OwnedMenu() { Reset(); }
    OwnedMenu(const OwnedMenu&) = delete;
    OwnedMenu& operator=(const OwnedMenu&) = delete;

    HMENU Get() const { return menu_; }
    void Reset(HMENU menu = nullptr) {
        if (menu_) DestroyMenu(menu_);
        menu_ = menu;
    }

private:
    HMENU menu_ = nullptr;
};

// A pen, brush, font or bitmap selected into a device context for the
// owner's lifetime; the object selected before comes back when it goes.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    // False when the selection failed, and then nothing is restored.
    bool Selected() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};
