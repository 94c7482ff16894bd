#!/usr/bin/env bash
# check-layers-test.sh: runs check-layers.sh on small trees of one include
# each and compares its verdict with the layer rules.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file of the tree | header it includes | expected exit status of the check
cases=(
    "store/queries.cpp|ui/qib/qib_dlg.h|1"
    "store/queries.cpp|game/game_reader.h|1"
    "store/queries.h|app/main_window.h|1"
    "base/base.cpp|store/trackrecord_db.h|1"
    "base/settings.h|app/main_window.h|1"
    "game/match_capture.cpp|app/main_window.h|1"
    "game/match_capture.cpp|ui/standard/default_dlg.h|1"
    "ui/qib/qib_dlg.cpp|game/match_capture.h|1"
    "ui/common/list_view.cpp|app/tray_icon.h|1"
    "ui/common/database_switch.cpp|ui/shortcuts/shortcuts.h|1"
    "ui/common/picture.h|ui/trend/trend_plot.h|1"
    "ui/common/list_view.cpp|ui/common/dialog_reply.h|0"
    "ui/shortcuts/shortcut_switch.cpp|ui/common/database_switch.h|0"
    "res/app.rc|app/main_window.h|1"
    "ui/qib/qib_dlg.cpp|ui/qib/tests/qib_fixture.h|1"
    "app/main_window.cpp|tests/test_support.h|1"
    "ui/qib/qib_dlg.cpp|store/queries.h|0"
    "ui/qib/qib_dlg.cpp|ui/common/list_view.h|0"
    "game/match_capture.cpp|store/trackrecord_db.h|0"
    "store/queries.cpp|base/base.h|0"
    "app/main_window.cpp|ui/qib/qib_dlg.h|0"
    "app/main_window.cpp|game/match_capture.h|0"
    "store/tests/queries_tests.cpp|ui/qib/qib_dlg.h|0"
    "ui/qib/tests/qib_fixture.h|app/main_window.h|0"
)

failures=0
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r file header expected <<<"$c"
    n=$((n + 1))
    tree=$work/$n
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include <windows.h>\n#include "%s"\n' "$header" >"$tree/$file"
    # Every tree holds a product file, so that a tree of test code alone is checked too.
    mkdir -p "$tree/store"
    printf '#pragma once\n' >"$tree/store/anchor.h"
    set +e
    output=$(bash "$check" "$tree" 2>&1)
    status=$?
    set -e
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $file including $header: exit $status, expected $expected"
        echo "$output"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "layer check verdicts: all as expected"
exit $((failures > 0))
