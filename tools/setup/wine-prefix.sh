#!/usr/bin/env bash
# wine-prefix.sh PREFIX [LOCALE]: makes the Wine prefix once (idempotent):
# Japanese font substitutes for captions and dialogs, and no crash debugger,
# so that a crashing program ends with its exception code instead of waiting
# in winedbg. LOCALE (default ja_JP.UTF-8) is the Unix locale every program
# of this prefix runs in.
#
# One prefix per locale: Wine rewrites a prefix's font substitutes for the
# code page of each program it starts there when that differs from the last
# one's ("MS Shell Dlg" becomes Tahoma under code page 1252), so a prefix
# shared by two locales would draw dialogs in whichever font the last
# program left, and an English Windows's dialogs with Japanese names would
# show boxes where a real one shows the names through its font links.
set -euo pipefail
prefix=$1
locale=${2:-ja_JP.UTF-8}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=$locale LANG=$locale
if [ -f "$prefix/.lumbreval-ready" ]; then
  exit 0
fi
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true
fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for face in "MS UI Gothic" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "MS Gothic" "MS PGothic" \
            "ＭＳ ゴシック" "ＭＳ Ｐゴシック"; do
  wine reg add "$fonts" /v "$face" /t REG_SZ /d "Noto Sans CJK JP" /f >/dev/null 2>&1
done
# Without a window manager nobody answers for managed windows: Wine then
# waits two seconds for every dialog it hides. Plain X windows need no answer.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w || true
touch "$prefix/.lumbreval-ready"
