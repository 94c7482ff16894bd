# Sourced: when no X display is set, starts Xvfb on a free display number and
# exports DISPLAY; the server ends with the shell that sourced this.
# LUMB_SCREEN sets its size (default 1280x1024x24).
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 190); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${LUMB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    lumb_xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 $lumb_xvfb_pid 2>/dev/null || break
      sleep 0.1
    done
    # Another Xvfb may have taken the number first: then try the next one.
    if kill -0 $lumb_xvfb_pid 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      trap 'kill $lumb_xvfb_pid 2>/dev/null || true' EXIT
      break
    fi
  done
fi
