#!/usr/bin/env bash
# Runs a program on an X server of its own under a window manager (openbox) and a compositor
# (xcompmgr), as on a desktop where window opacity is really drawn:
#   tests/support/under-compositor.sh PROGRAM [ARGS…]
# The program inherits DISPLAY; the server, the window manager and the compositor end with it.
set -euo pipefail

if [ "${1-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$@"
fi
shift

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
xcompmgr -n >/dev/null 2>&1 &
compositor=$!
trap 'kill "$compositor" "$wm" 2>/dev/null || true' EXIT

# The window manager is ready once it announces itself on the root window.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
  sleep 0.05
done
"$@"
