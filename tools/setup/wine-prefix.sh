#!/usr/bin/env bash
# wine-prefix.sh PREFIX: makes the Wine prefix once (idempotent): Japanese
# font substitutes for captions and dialogs, and no crash debugger, so that a
# crashing program ends with its exception code instead of waiting in winedbg.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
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
