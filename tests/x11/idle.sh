#!/usr/bin/env bash
# An idle program uses no processor: terrava and vistola, each without data and
# on the demo site, are started on a virtual X server (Xvfb, the Qt xcb peer),
# left alone until their start-up work is done, and their processor time over
# 30 s is read from /proc/<pid>/stat. Any of them above 1 % of a core fails.
# This is no measure of speed: a program that repaints, polls or spins on its
# own while nobody touches it shows here, whatever the machine.
#
#   idle.sh <terrava> <vistola> <samples folder> <folder for screenshots>
#
# The four programs run side by side, each with its own home and runtime
# folder. The X tools are test dependencies: a missing one fails the test,
# naming the script that installs it.
set -euo pipefail

terrava=$1 vistola=$2 samples=$3 artifacts=$4

for tool in xvfb-run xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "idle: $tool is not installed: run scripts/setup-deps.sh"
    exit 1
  fi
done

if [ -z "${IDLE_INSIDE:-}" ]; then
  work=$(mktemp -d /tmp/terrava-idle-XXXXXX)
  # A program may still be writing its settings as it ends: a second try after a
  # moment, and never the test's result from the clean-up.
  trap 'rm -rf "$work" 2>/dev/null || { sleep 2; rm -rf "$work" || true; }' EXIT
  mkdir -p "$artifacts"
  IDLE_INSIDE=1 IDLE_WORK=$work QT_QPA_PLATFORM=xcb QT_FORCE_STDERR_LOGGING=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
  exit $?
fi

work=$IDLE_WORK
period=${IDLE_PERIOD:-30}        # seconds measured
settle_limit=${IDLE_SETTLE:-60}  # seconds the start-up work may take
tick=$(getconf CLK_TCK)
allowed=$((period * tick / 100)) # 1 % of a core over the period, in clock ticks

# Processor time (user and system) of a process so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts a program in a home of its own; sets $pid.
start() {
  local name=$1; shift
  mkdir -p "$work/$name/home" "$work/$name/run" "$work/$name/data"
  chmod 700 "$work/$name/run"
  cp "$samples/demo_site.RND" "$samples/demo_site.BND" "$work/$name/data/"
  local args=()
  [ "$1" = data ] && args=("$work/$name/data/demo_site.RND")
  shift
  HOME=$work/$name/home XDG_RUNTIME_DIR=$work/$name/run "$@" "${args[@]}" >"$work/$name.log" 2>&1 &
  pid=$!
}

# Waits until the program has a visible window and its processor time stood
# still for a second; answers the first start's message (a window captioned
# like the program) with Return on the way.
settle() {
  local name=$1 pid=$2 end=$((SECONDS + settle_limit)) before=0 now=0 still=0 w
  while [ $SECONDS -lt $end ]; do
    kill -0 "$pid" 2>/dev/null || { echo "idle: $name ended during its start" >&2; tail -n 20 "$work/$name.log" >&2; return 1; }
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      case "$(xdotool getwindowname "$w" 2>/dev/null | tr 'A-Z' 'a-z')" in
        terrava | vistola) xdotool windowfocus --sync "$w" 2>/dev/null && xdotool key --clearmodifiers Return ;;
      esac
    done
    before=$(ticks "$pid")
    sleep 1
    now=$(ticks "$pid")
    if [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ] && [ "$now" = "$before" ]; then
      still=$((still + 1))
      [ $still -ge 2 ] && return 0
    else
      still=0
    fi
  done
  echo "idle: $name did not come to rest within ${settle_limit}s ($((now - before)) clock ticks of $tick in its last second)" >&2
  return 1
}

names=(terrava-empty terrava-data vistola-empty vistola-data)
declare -A pids
start terrava-empty none "$terrava"; pids[terrava-empty]=$pid
start terrava-data data "$terrava"; pids[terrava-data]=$pid
start vistola-empty none "$vistola"; pids[vistola-empty]=$pid
start vistola-data data "$vistola"; pids[vistola-data]=$pid
# Ends the programs and waits for them (their settings written as they end), so
# that nothing writes into the work folder while it is removed.
stop_all() {
  for n in "${names[@]}"; do kill "${pids[$n]}" 2>/dev/null || true; done
  for n in "${names[@]}"; do
    for _ in $(seq 50); do kill -0 "${pids[$n]}" 2>/dev/null || break; sleep 0.1; done
    kill -9 "${pids[$n]}" 2>/dev/null || true
    wait "${pids[$n]}" 2>/dev/null || true
  done
}
trap stop_all EXIT

for n in "${names[@]}"; do
  settle "$n" "${pids[$n]}" || { import -window root "$artifacts/idle-failed.png" 2>/dev/null || true; exit 1; }
done

declare -A first
for n in "${names[@]}"; do first[$n]=$(ticks "${pids[$n]}"); done
sleep "$period"
failed=0
for n in "${names[@]}"; do
  used=$(($(ticks "${pids[$n]}") - first[$n]))
  echo "idle: $n used $used of $((period * tick)) clock ticks in ${period}s (at most $allowed)"
  [ "$used" -le "$allowed" ] || failed=1
done
if [ $failed -ne 0 ]; then
  import -window root "$artifacts/idle-failed.png" 2>/dev/null || true
  echo "idle: a program uses the processor while nothing happens" >&2
  exit 1
fi
echo "idle: passed"
