#!/usr/bin/env bash
# Installs, builds and shows the demo: the sample drive replayed in a window at 60 times its own
# pace, with the waypoint page and the sky plot opened by a key script, ending at "[ E O F ]"
# (press E to leave). Without a display the same run goes headless and writes demo.png.
#   ./run.sh        the demo replay
#   ./run.sh live   the receiver simulator on a pseudo-terminal, the program live on it
# Everything it makes stays in build-demo/: the build (apart from test.sh's build/), and what the
# runs write (pictures, screen text, logs, comments, screenshots) in build-demo/demo/ and
# build-demo/live/, where the program runs.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
scripts/install-deps build run
echo "building the program, the receiver simulator and the exporter into build-demo/" >&2
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-demo -j "$(nproc)" --target orbiline orbiline-sim orbiline-export
orbiline="$root/build-demo/orbiline"

answers=(--start 259,112 --plot-mode 0 --scale 2)
demo_keys='at:200 F9 "B" at:500 F9 at:560 F8 at:800 F8'

have_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

if [ "${1:-}" = "live" ]; then
  link="$(mktemp -u /tmp/orbiline-pty.XXXXXX)"
  build-demo/orbiline-sim --pty --link "$link" --speed 10 >/dev/null &
  sim=$!
  trap 'kill $sim 2>/dev/null || true; rm -f "$link"' EXIT
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  # The log and comment files go to build-demo/live/, beside a copy of the sample waypoints.
  mkdir -p build-demo/live && cp samples/WAYPOI.DAT build-demo/live/
  cd build-demo/live
  export GPS=""
  mode=(--mode 1 --com1 "$link" --menu 3 --ellipsoid B)
  if have_display; then
    "$orbiline" "${mode[@]}"
  else
    echo "no display: running headless for 120 sentences, writing demo.png" >&2
    "$orbiline" --headless "${mode[@]}" --keys 'at:120 F10' --png demo.png
    echo "wrote $PWD/demo.png"
  fi
  echo "the log of this run is in $PWD/"
  exit 0
fi

# The replay runs in build-demo/demo/, on copies of the samples.
mkdir -p build-demo/demo && cp samples/drive.log samples/WAYPOI.DAT build-demo/demo/
cd build-demo/demo
export GPS=""

if have_display; then
  exec "$orbiline" --mode 0 --file drive.log "${answers[@]}" --pace 60 --keys "$demo_keys"
fi
echo "no display: replaying headless" >&2
"$orbiline" --headless --mode 0 --file drive.log "${answers[@]}" \
  --keys "$demo_keys" --png demo.png --text demo.txt
echo "wrote $PWD/demo.png (and the screen text in demo.txt)"
