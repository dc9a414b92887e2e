#!/usr/bin/env bash
# The programs on a real X server (Xvfb, the Qt xcb peer), driven by mouse and
# keys as a user drives them: terrava starts on a copy of the demo site (the
# first start's work-folder message answered), the TIN is built through the
# 三角網 menu by mouse and its message answered, the TIN's lines are looked for
# in the screen's pixels, resting on a bar button brings its tip up above the
# window, and ファイル > 終了 ends the program (a question about unsaved data
# declined).
# vistola opens the demo site in a centred window and ends by its menu.
#
#   smoke.sh <terrava> <vistola> <samples folder> <folder for screenshots>
#
# Every wait polls for a window or for pixels with a time limit; the screens of
# a failed step are kept in the screenshot folder. Exit 77 (skipped) when the
# X tools are not installed.
set -euo pipefail

terrava=$1 vistola=$2 samples=$3 artifacts=$4

for tool in xvfb-run xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "smoke: $tool is not installed (scripts/setup-deps.sh installs it); skipped"
    exit 77
  fi
done

# The session itself runs inside xvfb-run: this script again, told so.
if [ -z "${SMOKE_INSIDE:-}" ]; then
  work=$(mktemp -d /tmp/terrava-smoke-XXXXXX)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/data" "$artifacts"
  cp "$samples/demo_site.RND" "$samples/demo_site.BND" "$work/data/"
  SMOKE_INSIDE=1 SMOKE_WORK=$work HOME=$work/home QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
  exit $?
fi

unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
work=$SMOKE_WORK
limit=${SMOKE_TIME_LIMIT:-30}   # seconds any one wait may take
shot=$work/screen.png
step="start"
pid=""

fail() {
  echo "smoke: $step: $*" >&2
  for w in $(windows); do echo "smoke: window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" >&2; done
  import -window root "$artifacts/smoke-failed.png" 2>/dev/null &&
    echo "smoke: the screen is in $artifacts/smoke-failed.png" >&2
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  # What the program said before it ended (sanitizer reports among it).
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "smoke: $(basename "$log"):" >&2; tail -n 60 "$log" >&2; }
  done
  exit 1
}

# Runs "$@" every tenth of a second until it succeeds; fails after the limit.
wait_for() {
  local what=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || fail "no $what after ${limit}s"
    # A program that has just ended may have met the wait after all.
    kill -0 "$pid" 2>/dev/null || "$@" || fail "the program ended while waiting for $what"
    sleep 0.1
  done
}

# Visible windows of the program, ids separated by blanks.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tr '\n' ' ' || true; }
# Sets $found to the first visible window of the program not in the list $known.
new_window() {
  found=""
  local w
  for w in $(windows); do
    case " $known " in *" $w "*) ;; *) found=$w; return 0 ;; esac
  done
  return 1
}
# Sets $found to the visible window of the program whose name has this text.
named_window() {
  found=""
  local w
  for w in $(windows); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in *"$1"*) found=$w; return 0 ;; esac
  done
  return 1
}
# Sets X Y W H of a window.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  W=$WIDTH H=$HEIGHT
}
# Sets $found to a new window of the program that is a message box: its
# caption is the program's (Qt names a box without a caption after it).
message_box() {
  new_window || return 1
  local name
  name=$(xdotool getwindowname "$found" 2>/dev/null)
  [ "$(echo "$name" | tr 'A-Z' 'a-z')" = terrava ]
}

# Runs of text in a strip of the screen, along x (rows=0) or y (rows=1): one
# "first last" pair a line, in screen coordinates. A row (column) holds text
# when at least least pixels of it are darker than the given share of white;
# runs closer than gap pixels are one.
text_runs() {
  local x=$1 y=$2 w=$3 h=$4 rows=$5 gap=$6 dark=$7 least=$8 size
  if [ "$rows" = 1 ]; then size="1x$h!"; else size="${w}x1!"; fi
  import -window root "$shot"
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -threshold "$dark" -negate \
    -scale "$size" -depth 8 txt:- |
    awk -v rows="$rows" -v gap="$gap" -v base="$([ "$rows" = 1 ] && echo "$y" || echo "$x")" \
      -v across="$([ "$rows" = 1 ] && echo "$w" || echo "$h")" -v least="$least" '
      NR > 1 {
        split($1, at, /[,:]/); i = (rows == 1 ? at[2] : at[1]) + 0
        v = $2; gsub(/[()]/, "", v); split(v, c, ",")
        if (c[1] * across / 255 >= least - 0.5) {
          if (start == "" || i - last > gap) { if (start != "") print base + start, base + last; start = i }
          last = i
        }
      }
      END { if (start != "") print base + start, base + last }'
}

# Counts the screen's pixels of one colour inside a rectangle.
count_colour() {
  import -window root "$shot"
  convert "$shot" -crop "$3x$4+$1+$2" +repage -fill black +opaque "$5" -fill white -opaque "$5" \
    -format "%[fx:round(mean*w*h)]" info:
}

click() { xdotool mousemove --sync "$1" "$2" click 1; }

# Sets $items to the text rows of the menu pop-up $found once it is painted
# (two looks in a row find the same): items, grey or black on the light face,
# are runs of rows; separators are thinner.
popup_items() {
  local before=${items:-}
  geometry "$found"
  items=$(text_runs $((X + 3)) $((Y + 3)) $((W - 6)) $((H - 6)) 1 2 85% 3 | awk '$2 - $1 >= 5')
  [ -n "$items" ] && [ "$items" = "$before" ]
}

# Answers a message box of the program: focus on it, then the key.
answer() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers "$2"
}

# The last item of the first menu (ファイル > 終了), a question about unsaved
# data declined; sets $status to the program's exit status.
exit_by_menu() {
  xdotool mousemove --sync $((mx + mw / 2)) $((my + mh / 2))
  menu_runs() { runs=$(text_runs "$mx" $((my + 3)) "$mw" 12 0 6 50% 1); [ "$(echo "$runs" | wc -l)" -ge 2 ]; }
  wait_for "menu titles" menu_runs
  read -r a b < <(echo "$runs" | sed -n 1p)
  known=$(windows)
  click $(((a + b) / 2)) $((my + 9))
  wait_for "ファイル pop-up" new_window
  items=""
  wait_for "items of the pop-up" popup_items
  read -r top bottom < <(echo "$items" | tail -1)
  known=$(windows)
  click $((X + W / 3)) $(((top + bottom) / 2))
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  # A question about unsaved data, when the program asks one, is declined.
  ended_or_asked() { ended || message_box; }
  wait_for "the end of the program" ended_or_asked
  if ! ended; then
    answer "$found" alt+n
    wait_for "the end of the program" ended
  fi
  status=0
  wait "$pid" || status=$?
  pid=""
}

run_session() {
  # ---- Start on the demo site; a first start names the work folder in a message.
  step="start"
  "$terrava" "$work/data/demo_site.RND" >"$work/terrava.log" 2>&1 &
  pid=$!
  known=""
  wait_for "window" new_window
  if [ "$(xdotool getwindowname "$found" 2>/dev/null | tr 'A-Z' 'a-z')" = terrava ]; then
    step="work-folder message"
    answer "$found" Return
  fi
  step="main window"
  wait_for "main window" named_window "demo_site"
  main=$found
  geometry "$main"
  mx=$X my=$Y mw=$W mh=$H

  # ---- 三角網 > 三角網計算 by mouse.
  step="menu bar"
  menu_runs() { runs=$(text_runs "$mx" $((my + 3)) "$mw" 12 0 6 50% 1); [ "$(echo "$runs" | wc -l)" -ge 4 ]; }
  wait_for "menu titles" menu_runs
  read -r a b < <(echo "$runs" | sed -n 4p)            # ファイル 編集 表示 三角網
  known=$(windows)
  click $(((a + b) / 2)) $((my + 9))
  step="三角網 menu"
  wait_for "menu pop-up" new_window
  items=""
  wait_for "items of the pop-up" popup_items
  read -r top bottom < <(echo "$items" | head -1)
  known=$(windows)
  click $((X + W / 3)) $(((top + bottom) / 2))           # its first item: 三角網計算
  step="TIN message"
  wait_for "message of the TIN command" message_box
  answer "$found" Return
  step="TIN lines"
  tin_drawn() { [ "$(count_colour "$mx" $((my + 70)) "$mw" $((mh - 100)) '#009632')" -gt 2000 ]; }
  wait_for "TIN lines on the screen" tin_drawn

  # ---- A bar button's tip, shown above the window.
  step="bar tip"
  known=$(windows)
  xdotool mousemove --sync $((mx + 60)) $((my + 30))
  xdotool mousemove --sync $((mx + 70)) $((my + 40))     # the second button of the top bar
  tip_appears() { new_window && [ -n "$(xdotool getwindowname "$found")" ]; }
  wait_for "tip window" tip_appears
  tip=$found
  [ "$(xdotool getwindowname "$tip")" = "前画面に戻す" ] || fail "the tip says \"$(xdotool getwindowname "$tip")\""
  geometry "$tip"
  tip_shown() { [ "$(count_colour $((X + 1)) $((Y + 1)) $((W - 2)) $((H - 2)) '#FFFFE1')" -gt $((W * H / 3)) ]; }
  wait_for "the tip's face on the screen" tip_shown

  # ---- ファイル > 終了; the TIN is not saved.
  step="exit"
  exit_by_menu
  [ "$status" -eq 0 ] || fail "terrava ended with status $status"

  # ---- vistola on the demo site: a normal window in the middle of the screen,
  # ended by its menu.
  step="vistola"
  "$vistola" "$work/data/demo_site.RND" >"$work/vistola.log" 2>&1 &
  pid=$!
  known=""
  wait_for "vistola's window" named_window "demo_site"
  geometry "$found"
  mx=$X my=$Y mw=$W mh=$H
  eval "$(xdotool getdisplaygeometry | awk '{print "SW=" $1 " SH=" $2}')"
  [ "$mw" -lt "$SW" ] || fail "vistola's window fills the screen"
  [ $(((mx + mw / 2 - SW / 2) / 40)) -eq 0 ] || fail "vistola's window is not centred (x $mx, width $mw)"
  step="vistola exit"
  exit_by_menu
  [ "$status" -eq 0 ] || fail "vistola ended with status $status"
  echo "smoke: passed"
}

run_session
