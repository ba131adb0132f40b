#!/usr/bin/env bash
# Pictures of every page of the window under Xvfb, at 96 and at 120 DPI, with a bank type, a
# database type, DANEA and FATTURE SDI chosen, into build/window-tour/<dpi>/. Look at them
# after changing the window.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
cmake --build --preset "$preset" --target window_tour -j2
tour="build/$preset/tests/window/window_tour"
# 96: the classic desktop; 120: Qt scales the whole window; 120-font: larger text in the same
# pixels (toolkit scaling off), where the window has to grow to show every caption.
run() {
  local name="$1" dpi="$2"; shift 2
  local out="build/window-tour/$name"
  rm -rf "$out"
  env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb QT_FONT_DPI="$dpi" "$@" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi $dpi" "$tour" "$out"
}
run 96 96
run 120 120
run 120-font 120 QT_ENABLE_HIGHDPI_SCALING=0
