#!/usr/bin/env bash
# A surveyor's first day with the programs on a real X server (Xvfb, the Qt xcb
# peer), driven by mouse and keys as a user drives them:
#   terrava on a copy of the demo site (the first start's work-folder message
#   answered); the TIN through the 三角網 menu, its lines looked for on the
#   screen; a bar button's tip; a road by IP clicks, its IP list read back cell
#   by cell (every cell beside its scroll bar); 20 m stations, Enter stepping
#   through the fields and pressing 計算開始; the station list with every column
#   showing, then narrowed and scrolled by its bars and keys to its last column
#   and row; the sections computed and the profile and cross-section windows
#   side by side, closed again; contours fine enough to take a while, their
#   progress window seen moving and their end message above the other windows,
#   then 1 m contours; the volume window kept above the main window when that is
#   clicked; a 3D DXF written and read back by ezdxf (audit clean); the settings
#   window; three tool windows open at once, none covering another, still above
#   the main window after a click on it, each closed by Escape; the slope
#   colouring's legend writing the triangles of an angle range to a DXF file,
#   read back by ezdxf;
#   the data saved, the program ended and started again on them (a shaded
#   surface); everything cleared (the saved contour files asked about and
#   kept), the LAS import's file dialog looked at
#   (centred, the program's type text), a point file imported (its points on
#   the screen); the end through ファイル > 終了. The captions of the windows
#   met on the way are checked whole.
#   vistola on the demo site in a centred window ended by its menu, and on a
#   missing file, named in a message over a centred window.
#
#   smoke.sh <terrava> <vistola> <samples folder> <folder for screenshots>
#
# The programs answer "what is on the screen" in words (TERRAVA_AUTOMATION_DIR,
# see platform/qt/QtPeer.h): windows, controls, list cells with the pixels
# their texts need, menu items, message boxes; mouse and keys go through
# xdotool. Every wait polls with a time limit; the screen of a failed step is
# kept in the screenshot folder. The X tools are test dependencies: a missing
# one fails the test, naming the script that installs it.
set -euo pipefail

terrava=$1 vistola=$2 samples=$3 artifacts=$4

for tool in xvfb-run xdotool xwininfo import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "smoke: $tool is not installed: run scripts/setup-deps.sh"
    exit 1
  fi
done

# The session itself runs inside xvfb-run: this script again, told so.
if [ -z "${SMOKE_INSIDE:-}" ]; then
  work=$(mktemp -d /tmp/terrava-smoke-XXXXXX)
  # A program may still be writing as it ends: a second try after a moment, and
  # never the test's result from the clean-up.
  trap 'rm -rf "$work" 2>/dev/null || { sleep 2; rm -rf "$work" || true; }' EXIT
  mkdir -p "$work/home" "$work/run" "$work/data" "$work/auto" "$artifacts"
  chmod 700 "$work/run"
  cp "$samples/demo_site.RND" "$samples/demo_site.BND" "$work/data/"
  # glibc tells its own aborts (a damaged heap) on the terminal unless asked for stderr.
  LIBC_FATAL_STDERR_=1 SMOKE_INSIDE=1 SMOKE_WORK=$work HOME=$work/home XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb QT_FORCE_STDERR_LOGGING=1 TERRAVA_AUTOMATION_DIR=$work/auto \
    xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
  exit $?
fi

unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
work=$SMOKE_WORK
auto=$TERRAVA_AUTOMATION_DIR
limit=${SMOKE_TIME_LIMIT:-30}   # seconds any one wait may take
shot=$work/screen.png
step="start"
pid="" box=""
python=/usr/bin/python3

# A step of the day; its start is logged with the seconds since the start.
begin() {
  step=$1
  echo "smoke: ${SECONDS}s $step"
}

fail() {
  echo "smoke: $step: $*" >&2
  for w in $(windows); do echo "smoke: window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" >&2; done
  import -window root "$artifacts/smoke-failed.png" 2>/dev/null &&
    echo "smoke: the screen is in $artifacts/smoke-failed.png" >&2
  [ -s "$auto/screen.txt" ] && cp "$auto/screen.txt" "$artifacts/smoke-failed-screen.txt" &&
    echo "smoke: its last description is in $artifacts/smoke-failed-screen.txt" >&2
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
    if ! kill -0 "$pid" 2>/dev/null && ! "$@"; then
      local status=0
      wait "$pid" 2>/dev/null || status=$?
      fail "the program ended (status $status) while waiting for $what"
    fi
    sleep 0.1
  done
}

# As wait_for, but false after the limit instead of failing.
wait_for_quietly() {
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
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
no_window() { ! named_window "$1"; }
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

# ---- The screen in words ------------------------------------------------------------------

# Sets $screen to the program's description of what it shows.
screen_answered() { [ -s "$auto/screen.txt" ] && [ ! -e "$auto/ask" ]; }
look() {
  rm -f "$auto/screen.txt"
  : >"$auto/ask"
  wait_for "the program's description of its screen" screen_answered
  screen=$(cat "$auto/screen.txt")
}
# Lines of one kind, tab-separated fields.
lines_of() { printf '%s\n' "$screen" | awk -F'\t' -v k="$1" '$1 == k'; }
# Handle of the visible window whose caption has this text (after look).
window_handle() { lines_of window | awk -F'\t' -v t="$1" 'index($7, t) { print $2; exit }'; }
# Centre "x y" of a control of that window, by its id or, when the id is not a
# number, by its text.
control_centre() {
  local top
  top=$(window_handle "$1")
  [ -n "$top" ] || return 1
  lines_of control | awk -F'\t' -v top="$top" -v key="$2" '
    $3 == top && ((key ~ /^[0-9]+$/ && $4 == key) || $10 == key) { print int($5 + $7 / 2), int($6 + $8 / 2); f = 1; exit }
    END { exit !f }'
}
control_text() {
  local top
  top=$(window_handle "$1")
  lines_of control | awk -F'\t' -v top="$top" -v id="$2" '$3 == top && $4 == id { print $10; exit }'
}
# Fails when a caption of a window's controls needs more pixels than its
# widget gives it (after look): the picture would show it cut.
captions_whole() {
  local top cut
  top=$(window_handle "$1")
  [ -n "$top" ] || fail "no window \"$1\""
  cut=$(lines_of control | awk -F'\t' -v top="$top" '$3 == top && $12 > 0 && $11 > $12 { printf "\"%s\" needs %d pixels and has %d; ", $10, $11, $12 }')
  [ -z "$cut" ] || fail "cut captions in the window \"$1\": $cut"
}
# Rectangle "x y w h" of a window by caption text.
window_rect() { lines_of window | awk -F'\t' -v t="$1" 'index($7, t) { print $3, $4, $5, $6; exit }'; }
# Handle of the report list of a window (after look).
list_of() { lines_of control | awk -F'\t' -v top="$(window_handle "$1")" '$3 == top && $9 == "SysListView32" { print $2; exit }'; }
# Says what of a row of a list the user cannot see (after look): cells
# outside the part of the list that shows rows (beside and above its scroll
# bars), and the list reaching under a button of its window. Nothing when the
# row shows whole. With a column, only that cell of the row is looked at.
row_cut() {
  local lv=$1 row=$2 top=$3 column=${4:-}
  printf '%s\n' "$screen" | awk -F'\t' -v lv="$lv" -v row="$row" -v top="$top" -v column="$column" '
    $1 == "control" && $2 == lv { x = $5; y = $6; w = $7; h = $8 }
    $1 == "control" && $3 == top && $9 == "Button" && $10 != "" { buttons[$10] = $6 }
    $1 == "scroll" && $2 == lv && $3 == "h" { hpage = $5; hbar = 1 }
    $1 == "scroll" && $2 == lv && $3 == "v" { vbar = 1 }
    $1 == "cell" && $2 == lv && $3 == row && (column == "" || $4 == column) {
      n++; cx[n] = $7; cy[n] = $8; cw[n] = $9; ch[n] = $10; col[n] = $4
    }
    END {
      right = x + (hbar ? hpage : w - (vbar ? 17 : 0)); bottom = y + h - (hbar ? 17 : 0)
      if (!n) print "no cells in row " row (column == "" ? "" : ", column " column)
      for (i = 1; i <= n; i++)
        if (cx[i] < x || cx[i] + cw[i] > right || cy[i] < y || cy[i] + ch[i] > bottom)
          print "cell " row "," col[i] " at " cx[i] "," cy[i] " (" cw[i] "x" ch[i] ") outside " x "," y "-" right "," bottom
      for (b in buttons) if (buttons[b] < y + h && buttons[b] > y) print "the list reaches under the button " b
    }'
}

click() { xdotool mousemove --sync "$1" "$2" click 1; }
# Opens a drop-down list of a window by a click on its face (the control's
# rectangle holds the dropped list too), chooses the entry that many steps
# down (up when negative) by keys, and waits until the list shows a text
# starting so (after blanks).
choose_in_list() {
  look
  local top at steps=$3 key=Down k
  top=$(window_handle "$1")
  at=$(lines_of control | awk -F'\t' -v top="$top" -v id="$2" '$3 == top && $4 == id { print int($5 + $7 / 2), $6 + 8; exit }')
  [ -n "$at" ] || fail "no list $2 in the window \"$1\""
  click $at
  sleep 0.3
  [ "$steps" -lt 0 ] && key=Up steps=$((-steps))
  for ((k = 0; k < steps; k++)); do xdotool key --delay 60 "$key"; done
  xdotool key Return
  list_shows() { look; case "$(control_text "$1" "$2" | sed 's/^ *//')" in "$4"*) return 0 ;; esac; return 1; }
  wait_for "\"$4\" in the list $2" list_shows "$1" "$2" "$3" "$4"
}
# Clicks a control of a window, once the window shows it (a window may be on
# the screen a moment before its controls).
click_control() {
  control_shown() { look; control_centre "$1" "$2" >/dev/null; }
  wait_for "the control \"$2\" in the window \"$1\"" control_shown "$1" "$2"
  click $(control_centre "$1" "$2")
}
# Types into an edit of a window: a click in it, all selected, the text, Tab.
type_into() {
  click_control "$1" "$2"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$3"
  xdotool key Tab
}

# A menu command by mouse: the title of the main window's menu bar, the texts
# of the sub-menus on the way, then the command id; the item must be enabled.
menu_item_shown() { look; lines_of menuitem | awk -F'\t' -v id="$1" -v t="$2" '(id != 0 && $2 == id) || (id == 0 && $8 == t) { f = 1 } END { exit !f }'; }
item_centre() { lines_of menuitem | awk -F'\t' -v id="$1" -v t="$2" '(id != 0 && $2 == id) || (id == 0 && $8 == t) { print int($4 + $6 / 2), int($5 + $7 / 2), $3; exit }'; }
menu() {
  local title=$1; shift
  look
  local at
  at=$(lines_of menubar | awk -F'\t' -v t="$title" '$8 == t { print int($4 + $6 / 2), int($5 + $7 / 2); exit }')
  [ -n "$at" ] || fail "no menu \"$title\""
  click $at
  local x y enabled
  while [ $# -gt 1 ]; do
    wait_for "the item \"$1\" of the menu" menu_item_shown 0 "$1"
    read -r x y enabled < <(item_centre 0 "$1")
    xdotool mousemove --sync "$x" "$y"
    shift
  done
  wait_for "the menu item $1" menu_item_shown "$1" ""
  read -r x y enabled < <(item_centre "$1" "")
  [ "$enabled" = 1 ] || fail "the menu item $1 is disabled"
  click "$x" "$y"
}

# The message box the program shows now: sets $box to its text and $found to
# its X window (the one at the box's place).
box_shown() {
  look
  local line
  line=$(lines_of box | head -1)
  [ -n "$line" ] || return 1
  box=$(printf '%s' "$line" | cut -f7)
  local bx by w
  read -r bx by < <(printf '%s' "$line" | cut -f2,3 | tr '\t' ' ')
  for w in $(windows); do
    geometry "$w"
    if [ "$X" = "$bx" ] && [ "$Y" = "$by" ]; then found=$w; return 0; fi
  done
  return 1
}
# Waits for a message box and answers it with a key; sets $box to its text.
answer_box() {
  wait_for "a message box" box_shown
  local w=$found
  answer "$w" "$1"
  box_gone() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$w"; }
  wait_for "the message box to go" box_gone
}
# Answers a message box of the program: focus on it, then the key.
answer() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers "$2"
}

# Waits for the file dialog a window opens: it stands centred on that window
# (or as near as the screen lets it), as the program sees it and on the X
# server.
file_dialog_over() {
  look
  local owner
  owner=$(window_rect "$1")
  dialog_shown() { look; [ -n "$(lines_of filedialog)" ]; }
  wait_for "the file dialog" dialog_shown
  local fx fy fw fh ox oy ow oh cx cy
  read -r fx fy fw fh < <(lines_of filedialog | awk -F'\t' '{ print $2, $3, $4, $5 }')
  read -r ox oy ow oh <<<"$owner"
  cx=$((ox + ow / 2 - fw / 2)) cy=$((oy + oh / 2 - fh / 2))
  cx=$((cx < 0 ? 0 : cx > 1280 - fw ? 1280 - fw : cx)) cy=$((cy < 0 ? 0 : cy > 800 - fh ? 800 - fh : cy))
  [ $(((fx - cx) / 5)) -eq 0 ] && [ $(((fy - cy) / 5)) -eq 0 ] ||
    fail "the file dialog ($fx $fy $fw $fh) is not centred on the window \"$1\" ($owner)"
  # The X server puts it there too.
  local title w
  title=$(lines_of filedialog | cut -f6)
  for w in $(windows); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] || continue
    geometry "$w"
    [ $(((X - cx) / 5)) -eq 0 ] && [ $(((Y - cy) / 5)) -eq 0 ] ||
      fail "the file dialog stands at $X $Y on the screen, not centred on the window \"$1\" ($owner)"
  done
}

# ---- Stacking -----------------------------------------------------------------------------

# Succeeds when X window $1 stands above X window $2 on the screen: the server's
# order of the top-level windows (there is no window manager), which xwininfo
# lists top first.
stands_above() {
  local order upper lower
  order=$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')
  upper=$(printf '%s\n' "$order" | grep -nx "$(printf '0x%x' "$1")" | cut -d: -f1)
  lower=$(printf '%s\n' "$order" | grep -nx "$(printf '0x%x' "$2")" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -lt "$lower" ]
}
# Fails unless window $1 (named $3) stands above window $2 (named $4).
keeps_above() {
  stands_above "$1" "$2" || fail "$3 stands beneath $4"
}

# ---- Pixels -------------------------------------------------------------------------------

# Counts the screen's pixels of one colour inside a rectangle.
count_colour() {
  import -window root "$shot"
  convert "$shot" -crop "$3x$4+$1+$2" +repage -fill black +opaque "$5" -fill white -opaque "$5" \
    -format "%[fx:round(mean*w*h)]" info:
}
# Counts the pixels inside a rectangle for which an fx expression (of r, g, b
# in 0..1) holds.
count_where() {
  import -window root "$shot"
  convert "$shot" -crop "$3x$4+$1+$2" +repage -fx "$5 ? 1 : 0" -format "%[fx:round(mean*w*h)]" info:
}

# ---- Start and end ------------------------------------------------------------------------

# Starts terrava on a file; the first start's work-folder message is answered;
# sets mx my mw mh to the main window.
start_terrava() {
  "$terrava" "$1" >>"$work/terrava.log" 2>&1 &
  pid=$!
  known=""
  wait_for "window" new_window
  if box_shown; then
    begin "work-folder message"
    answer "$found" Return
  fi
  wait_for "main window" named_window "demo_site"
  main=$found
  geometry "$main"
  mx=$X my=$Y mw=$W mh=$H
}

# ファイル > 終了 (the last item of the first menu), a question about unsaved
# data declined; sets $status to the program's exit status.
exit_by_menu() {
  menu "$1" "$2"
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  # A question about unsaved data, when the program asks one, is declined.
  asked() {
    local w
    for w in $(windows); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null | tr 'A-Z' 'a-z')" = terrava ] && found=$w && return 0
    done
    return 1
  }
  ended_or_asked() { ended || asked; }
  wait_for "the end of the program" ended_or_asked
  if ! ended; then
    answer "$found" alt+n
    wait_for "the end of the program" ended
  fi
  status=0
  wait "$pid" || status=$?
  pid=""
}

# ---- The day ------------------------------------------------------------------------------

first_session() {
  begin "start"
  start_terrava "$work/data/demo_site.RND"

  # ---- 三角網 > 三角網計算.
  begin "TIN"
  menu 三角網 2399
  answer_box Return
  case "$box" in *三角網作成終了*) ;; *) fail "the TIN command said \"$box\"" ;; esac
  tin_drawn() { [ "$(count_colour "$mx" $((my + 70)) "$mw" $((mh - 100)) '#009632')" -gt 2000 ]; }
  wait_for "TIN lines on the screen" tin_drawn

  # ---- A bar button's tip, shown above the window.
  begin "bar tip"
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
  xdotool mousemove --sync $((mx + mw / 2)) $((my + mh / 2))

  # ---- A road by IP clicks: the first point through the registration window,
  # the others with Shift held.
  begin "IP clicks"
  menu 平均断面土量 2290
  wait_for "the snap window" named_window "参照"
  local cx=$((mx + mw / 2)) cy=$((my + mh / 2 + 20))
  click $((cx - 210)) $((cy + 10))
  wait_for "the IP registration window" named_window "座標データの登録"
  look
  captions_whole "座標データの登録"
  click_control "座標データの登録" 2164                    # 登 録
  wait_for "the IP registration window to close" no_window "座標データの登録"
  xdotool keydown shift; click "$cx" $((cy - 40)); xdotool keyup shift
  xdotool keydown shift; click $((cx + 210)) $((cy + 10)); xdotool keyup shift

  # ---- The IP list: three points, every cell shown whole under its heading.
  begin "IP list"
  menu 平均断面土量 2289
  wait_for "the IP list" named_window "ＩＰ点一覧"
  look
  local list
  list=$(lines_of control | awk -F'\t' -v top="$(window_handle ＩＰ点一覧)" '$3 == top && $9 == "SysListView32" { print $2; exit }')
  [ -n "$list" ] || fail "no list in the IP list window"
  local report
  report=$(printf '%s\n' "$screen" | awk -F'\t' -v lv="$list" '
    $1 == "column" && $2 == lv { width[$3] = $4; head[$3] = $5 }
    $1 == "cell" && $2 == lv {
      t = $6; gsub(/^ +| +$/, "", t)
      if (t !~ /^-?[0-9]+\.[0-9]+$/ || length(t) < 10) next
      coords[$3]++
      if (head[$4] == "") print "no heading above column " $4 " (\"" t "\")"
      if ($5 + 4 > width[$4]) print "\"" t "\" needs " $5 " pixels, its column has " width[$4]
    }
    END { n = 0; for (r in coords) if (coords[r] >= 2) n++; if (n != 3) print n " rows with both coordinates" }')
  [ -z "$report" ] || fail "$(echo "$report" | head -5 | tr '\n' ';')"
  report=$(row_cut "$list" 0 "$(window_handle ＩＰ点一覧)")
  [ -z "$report" ] || fail "$(echo "$report" | head -3 | tr '\n' ';')"
  click_control "ＩＰ点一覧" "閉じる"
  wait_for "the IP list to close" no_window "ＩＰ点一覧"

  # ---- Stations every 20 m, listed.
  begin "stations"
  menu 平均断面土量 2376
  wait_for "the station window" named_window "路線計算"
  look
  local pitch
  captions_whole "路線計算"
  pitch=$(control_text 路線計算 1502)
  [ "$(echo $pitch)" = "20.000" ] || fail "the station pitch is \"$pitch\""
  # Enter steps through the fields to 計算開始, and on it presses it.
  click_control "路線計算" 1502
  local presses=0 focused
  while :; do
    look
    focused=$(lines_of focus | cut -f2)
    [ "$(lines_of control | awk -F'\t' -v h="$focused" '$2 == h { print $10; exit }')" = "計算開始" ] && break
    [ $presses -lt 30 ] || fail "Enter never brought the focus to 計算開始"
    xdotool key Return
    presses=$((presses + 1))
  done
  xdotool key Return
  wait_for "the station window to close" no_window "路線計算"
  menu 平均断面土量 2379
  wait_for "the station list" named_window "測点一覧"
  look
  local stations
  stations=$(lines_of cell | awk -F'\t' '$4 == 1 { n++ } END { print n + 0 }')
  [ "$stations" -ge 15 ] || fail "$stations stations listed"
  # Its columns show whole as it opens; narrowed, it scrolls to its last
  # column (the bar's thumb dragged) and its last station (Down from the
  # first row), and that cell shows whole above the bar.
  local stationList stationTop report sx sy sw sh lastColumn
  stationList=$(list_of 測点一覧) stationTop=$(window_handle 測点一覧)
  report=$(row_cut "$stationList" 0 "$stationTop")
  [ -z "$report" ] || fail "the station list as it opens: $(echo "$report" | head -3 | tr '\n' ';')"
  lastColumn=$(lines_of column | awk -F'\t' -v lv="$stationList" '$2 == lv { n = $3 } END { print n }')
  named_window "測点一覧"
  xdotool windowsize --sync "$found" 500 300 2>/dev/null || xdotool windowsize "$found" 500 300
  narrowed() { look; [ -n "$(lines_of scroll | awk -F'\t' -v lv="$stationList" '$2 == lv && $3 == "h"')" ]; }
  wait_for "a horizontal scroll bar in the narrowed station list" narrowed
  read -r sx sy sw sh < <(lines_of control | awk -F'\t' -v lv="$stationList" '$2 == lv { print $5, $6, $7, $8 }')
  click $((sx + 10)) $((sy + 30))                      # the first row's number: the list takes the keys
  xdotool mousemove --sync $((sx + 4)) $((sy + sh - 8)) mousedown 1
  xdotool mousemove --sync $((sx + sw / 2)) $((sy + sh - 8))
  xdotool mousemove --sync $((sx + sw + 40)) $((sy + sh - 8)) mouseup 1
  local lastRow=$((stations - 1))
  xdotool key --delay 20 --repeat "$lastRow" Down
  scrolled_to_end() { look; [ -z "$(row_cut "$stationList" "$lastRow" "$stationTop" "$lastColumn")" ]; }
  if ! wait_for_quietly scrolled_to_end; then
    fail "the station list's last cell: $(row_cut "$stationList" "$lastRow" "$stationTop" "$lastColumn" | head -3 | tr '\n' ';')"
  fi
  # Narrowed, its 閉じる lies beyond the window's edge: Escape closes it.
  named_window "測点一覧"
  answer "$found" Escape
  wait_for "the station list to close" no_window "測点一覧"

  # ---- Sections from the TIN; the two section windows side by side, each
  # closed by Escape.
  begin "sections"
  menu 平均断面土量 2405
  wait_for "the section window" named_window "縦横断計算"
  click_control "縦横断計算" "開始"
  answer_box alt+n                                      # not saved
  menu 平均断面土量 2321
  wait_for "the cross-section window" named_window "横断図"
  menu 平均断面土量 2291
  wait_for "the profile window" named_window "縦断図"
  look
  captions_whole 横断図
  captions_whole 縦断図
  local cross profile
  cross=$(window_rect 横断図) profile=$(window_rect 縦断図)
  read -r ax ay aw ah <<<"$cross"
  read -r bx by bw bh <<<"$profile"
  if [ $((ax + aw)) -gt "$bx" ] && [ $((bx + bw)) -gt "$ax" ] && [ $((ay + ah)) -gt "$by" ] && [ $((by + bh)) -gt "$ay" ]; then
    fail "the section windows overlap (cross section $cross, profile $profile)"
  fi
  for r in "$cross" "$profile"; do
    read -r x y w h <<<"$r"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ] || fail "a section window is off the screen ($r)"
  done
  for name in 横断図 縦断図; do
    named_window "$name"
    answer "$found" Escape
    wait_for "the window $name to close" no_window "$name"
  done

  # ---- Contours fine enough to take a while: the progress window shows and
  # moves. It may come and go between two looks at the screen, so the
  # program's list of the windows it showed tells: shown, its picture put on
  # the screen, and put there again when it stood half a second or more.
  # Then 1 m contours, drawn.
  begin "contour progress"
  menu 三角網 2247
  wait_for "the contour window" named_window "等高線計算パラメータの設定"
  look
  captions_whole "等高線計算パラメータの設定"
  type_into "等高線計算パラメータの設定" 1784 "0.005"
  click_control "等高線計算パラメータの設定" 1793           # 計算開始
  # The message after the long computation stands above the windows it
  # belongs to, also once the main window took the focus (the late answer to
  # the activation asked at the end of the computation) and was clicked (a
  # user who thought the program frozen).
  wait_for "a message box" box_shown
  local note=$found
  named_window "等高線計算パラメータの設定"
  local contour_window=$found
  keeps_above "$note" "$main" "the message after the contours" "the main window"
  keeps_above "$note" "$contour_window" "the message after the contours" "their window"
  xdotool windowfocus "$main" 2>/dev/null || true
  click $((mx + 40)) $((my + mh - 60))
  sleep 0.5
  keeps_above "$note" "$main" "the message after the contours (the main window clicked)" "the main window"
  answer_box Return
  case "$box" in *等高線計算終了*) ;; *) fail "the contours said \"$box\"" ;; esac
  look
  local progress
  progress=$(lines_of shown | awk -F'\t' '$6 == "等高線計算中" { print $3, $4, $5 }' | tail -1)
  [ -n "$progress" ] || fail "the contours ended without a progress window"
  read -r from to paints <<<"$progress"
  echo "smoke: the progress window stood ${from}s to ${to}s with $paints pictures"
  awk -v a="$from" -v b="$to" 'BEGIN { exit !(b >= a) }' || fail "the progress window is still shown after the end"
  [ "$paints" -ge 1 ] || fail "the progress window was never on the screen"
  if awk -v a="$from" -v b="$to" 'BEGIN { exit !(b - a >= 0.5) }' && [ "$paints" -lt 2 ]; then
    fail "the progress window stood $from to $to s and did not move"
  fi

  begin "contours"
  menu 三角網 2247
  wait_for "the contour window" named_window "等高線計算パラメータの設定"
  type_into "等高線計算パラメータの設定" 1784 "1"
  known=$(windows)
  click_control "等高線計算パラメータの設定" 1793
  wait_for "the question about the contours there" named_window "等高線データ置換、追加確認"
  click_control "等高線データ置換、追加確認" "新規作成"
  answer_box Return
  contours_drawn() { [ "$(count_colour "$mx" $((my + 70)) "$mw" $((mh - 100)) '#FFFF00')" -gt 300 ]; }
  wait_for "index contours on the screen" contours_drawn

  # ---- 体積計算, a window the main window owns: it stays above the main
  # window when the main window is clicked; the command again closes it.
  begin "volume window"
  menu 三角網 面積・体積計算 2413
  wait_for "the volume window" named_window "体積計算"
  local volume=$found
  keeps_above "$volume" "$main" "the volume window" "the main window"
  click $((mx + 40)) $((my + mh - 60))
  sleep 0.5
  keeps_above "$volume" "$main" "the volume window (the main window clicked)" "the main window"
  menu 三角網 面積・体積計算 2413
  wait_for "the volume window to close" no_window "体積計算"

  # ---- 3D DXF out, centred file dialog, read back by ezdxf.
  begin "DXF"
  menu ファイル ランダムデータ外部出力 2261
  wait_for "the DXF window" named_window "3D_DXF出力"
  look
  captions_whole "3D_DXF出力"
  click_control "3D_DXF出力" "LWPOLYLINE"               # contours as polylines
  click_control "3D_DXF出力" "出力"
  file_dialog_over "3D_DXF出力"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$work/data/site.dxf"
  xdotool key Return
  written() { [ -s "$work/data/site.dxf" ] && no_window "3D_DXF出力"; }
  wait_for "the DXF file" written
  if "$python" -c 'import ezdxf' 2>/dev/null; then
    local read_back
    read_back=$(timeout 120 "$python" - "$work/data/site.dxf" <<'EOF' 2>&1
import collections, sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
kinds = collections.Counter(e.dxftype() for e in doc.modelspace())
if auditor.has_errors:
    print("audit:", "; ".join(str(e.message) for e in auditor.errors[:3]))
if kinds["POLYLINE"] + kinds["LWPOLYLINE"] < 20 or kinds["3DFACE"] < 1000:
    print("entities:", dict(kinds))
EOF
    ) || fail "ezdxf could not read the DXF: $read_back"
    [ -z "$read_back" ] || fail "the DXF read back: $read_back"
  else
    echo "smoke: python3-ezdxf is not installed; the DXF is not read back"
  fi

  # ---- The settings window: its captions whole.
  begin "settings"
  menu ツール 2385
  wait_for "the settings window" named_window "設定"
  look
  captions_whole "設定"
  click_control "設定" "閉じる"
  wait_for "the settings window to close" no_window "設定"

  # ---- Three tool windows at once: none covers another, all on the screen;
  # a click on the main view leaves them above it; Escape closes each.
  begin "three windows"
  menu 点編集 2371
  wait_for "the point list" named_window "ランダム点一覧"
  menu ヘルプ 2410
  wait_for "the display information" named_window "表示情報"
  menu 平均断面土量 2289
  wait_for "the IP list" named_window "ＩＰ点一覧"
  look
  local tools=("ランダム点一覧" "表示情報" "ＩＰ点一覧") i j
  for ((i = 0; i < 3; i++)); do
    read -r ax ay aw ah <<<"$(window_rect "${tools[i]}")"
    [ "$ax" -ge 0 ] && [ "$ay" -ge 0 ] && [ $((ax + aw)) -le 1280 ] && [ $((ay + ah)) -le 800 ] ||
      fail "the window ${tools[i]} is off the screen ($ax $ay $aw $ah)"
    for ((j = i + 1; j < 3; j++)); do
      read -r bx by bw bh <<<"$(window_rect "${tools[j]}")"
      if [ $((ax + aw)) -gt "$bx" ] && [ $((bx + bw)) -gt "$ax" ] && [ $((ay + ah)) -gt "$by" ] && [ $((by + bh)) -gt "$ay" ]; then
        fail "the windows ${tools[i]} ($ax $ay $aw $ah) and ${tools[j]} ($bx $by $bw $bh) overlap"
      fi
    done
  done
  read -r ax ay aw ah <<<"$(window_rect 表示情報)"
  local face_before face_after
  face_before=$(count_colour "$ax" "$ay" "$aw" "$ah" '#D4D0C8')
  click $((mx + mw - 40)) $((my + mh - 60))             # the main view, away from the windows
  sleep 0.5
  face_after=$(count_colour "$ax" "$ay" "$aw" "$ah" '#D4D0C8')
  [ "$face_after" -ge $((face_before * 9 / 10)) ] && [ "$face_before" -gt 1000 ] ||
    fail "a click on the main view buried the window 表示情報 ($face_before face pixels before, $face_after after)"
  for name in "${tools[@]}"; do
    named_window "$name"
    answer "$found" Escape
    wait_for "the window $name to close" no_window "$name"
  done

  # ---- The slope colouring's legend writes the triangles of an angle range
  # to a DXF file, read back by ezdxf.
  begin "slope export"
  menu 表示 表示設定 2240
  map_shown() { look; [ -n "$(lines_of control | awk -F'\t' '$4 == 1638')" ]; }
  wait_for "the colour map" map_shown
  local map
  map=$(lines_of control | awk -F'\t' '$4 == 1638 { print $3; exit }')
  click $(lines_of control | awk -F'\t' -v top="$map" '$3 == top && $4 == 1638 { print int($5 + 8), int($6 + $8 / 2); exit }')
  click $(lines_of control | awk -F'\t' -v top="$map" '$3 == top && $4 == 1 { print int($5 + $7 / 2), int($6 + $8 / 2); exit }')
  wait_for "the slope legend" named_window "傾斜色"
  click_control 傾斜色 1116                              # DXF出力: the export panel unfolds
  type_into 傾斜色 1408 "5"
  type_into 傾斜色 1407 "90"
  click_control 傾斜色 1309                              # 出力開始
  file_dialog_over 傾斜色
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$work/data/slope.dxf"
  xdotool key Return
  slope_written() { [ -s "$work/data/slope.dxf" ]; }
  wait_for "the slope DXF" slope_written
  if "$python" -c 'import ezdxf' 2>/dev/null; then
    local faces
    faces=$(timeout 120 "$python" - "$work/data/slope.dxf" <<'EOF' 2>&1
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(sum(1 for e in doc.modelspace() if e.dxftype() == "3DFACE"))
EOF
    ) || fail "ezdxf could not read the slope DXF: $faces"
    [ "$faces" -gt 100 ] 2>/dev/null || fail "the slope DXF holds $faces faces"
  else
    echo "smoke: python3-ezdxf is not installed; the slope DXF is not read back"
  fi
  named_window "傾斜色"
  answer "$found" Escape
  wait_for "the slope legend to close" no_window "傾斜色"

  # ---- Saved, and the end.
  begin "save"
  menu ファイル 57603
  saved() { [ -s "$work/data/demo_site.TRI" ]; }
  wait_for "the TIN beside the points" saved
  begin "exit"
  exit_by_menu ファイル 57665
  [ "$status" -eq 0 ] || fail "terrava ended with status $status"
}

second_session() {
  # ---- The saved site opens as a shaded surface.
  begin "reopen"
  start_terrava "$work/data/demo_site.RND"
  shaded() { [ "$(count_where $((mx + mw / 4)) $((my + mh / 4)) $((mw / 2)) $((mh / 2)) 'g > r + 0.08 && g > b + 0.08')" -gt 20000 ]; }
  wait_for "the shaded surface" shaded

  # ---- Everything cleared, then points imported: they are on the screen.
  begin "clear"
  menu ファイル 2210
  wait_for "the clear-data window" named_window "指定データを消去"
  click_control "指定データを消去" 1048                   # 全てチェック
  click_control "指定データを消去" 1467
  wait_for "the clear-data window to close" no_window "指定データを消去"
  # The contour files saved with the site are asked about first; kept.
  answer_box alt+n
  case "$box" in *demo_site.CT1*) ;; *) fail "the question does not name the saved contours: $box" ;; esac
  [ -s "$work/data/demo_site.CT1" ] || fail "the saved contours went although kept"
  begin "import"
  awk 'BEGIN { for (i = 0; i < 400; i++) printf "%.3f,%.3f,%.3f\n", -31300 + (i % 20) * 5, -10600 + int(i / 20) * 5, 30 + i % 7 }' \
    >"$work/data/survey.txt"
  menu ファイル 2394
  wait_for "the import window" named_window "外部データ読込"
  look
  captions_whole "外部データ読込"
  # LAS first: the kind list's fifth entry, chosen by keys; its file dialog
  # stands centred with the program's own type text; Escape leaves it.
  begin "LAS file dialog"
  choose_in_list "外部データ読込" 2442 4 LAS                # the kind list
  click_control "外部データ読込" 2125                     # ファイル選択
  file_dialog_over "外部データ読込"
  local first_type
  first_type=$(lines_of filetype | awk -F'\t' '$2 == 1 { print $4 }')
  [ "$first_type" = "LAS File (*.las,*.laz)" ] || fail "the LAS file dialog's first type is \"$first_type\""
  xdotool key --clearmodifiers Escape
  dialog_gone() { look; [ -z "$(lines_of filedialog)" ]; }
  wait_for "the LAS file dialog to go" dialog_gone
  begin "import"
  choose_in_list "外部データ読込" 2442 -4 テキスト
  click_control "外部データ読込" 2125                     # ファイル選択
  answer_box Return                                     # the layout a text file needs
  file_dialog_over "外部データ読込"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$work/data/survey.txt"
  xdotool key Return
  # The notes the import gives are answered until its window closes.
  imported() {
    if box_shown; then answer "$found" Return; return 1; fi
    no_window "外部データ読込"
  }
  wait_for "the end of the import" imported
  points_shown() { [ "$(count_colour "$mx" $((my + 70)) "$mw" $((mh - 100)) '#FFFFFF')" -gt 300 ]; }
  wait_for "the imported points on the screen" points_shown

  begin "exit after the import"
  exit_by_menu ファイル 57665
  [ "$status" -eq 0 ] || fail "terrava ended with status $status"
}

viewer_sessions() {
  eval "$(xdotool getdisplaygeometry | awk '{print "SW=" $1 " SH=" $2}')"
  # ---- vistola on the demo site: a normal window in the middle of the screen,
  # ended by its menu.
  begin "vistola"
  "$vistola" "$work/data/demo_site.RND" >"$work/vistola.log" 2>&1 &
  pid=$!
  known=""
  wait_for "vistola's window" named_window "demo_site"
  geometry "$found"
  [ "$W" -lt "$SW" ] || fail "vistola's window fills the screen"
  [ $(((X + W / 2 - SW / 2) / 40)) -eq 0 ] || fail "vistola's window is not centred (x $X, width $W)"
  begin "vistola exit"
  exit_by_menu ﾌｧｲﾙ 57665
  [ "$status" -eq 0 ] || fail "vistola ended with status $status"

  # ---- vistola on a file that is not there: the message stands over a
  # centred window, and the viewer ends.
  begin "vistola on a missing file"
  "$vistola" "$work/data/missing.RND" >>"$work/vistola.log" 2>&1 &
  pid=$!
  wait_for "the message about the file" box_shown
  local note=$found
  case "$box" in *missing.RND*) ;; *) fail "the message says \"$box\"" ;; esac
  read -r x y w h < <(lines_of window | awk -F'\t' '{ print $3, $4, $5, $6; exit }')
  [ -n "${w:-}" ] || fail "no vistola window behind the message"
  [ "$y" -ge 0 ] && [ $(((x + w / 2 - SW / 2) / 40)) -eq 0 ] && [ $(((y + h / 2 - SH / 2) / 40)) -eq 0 ] ||
    fail "vistola's window is at $x $y ($w x $h)"
  answer "$note" Return
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_for "the end of vistola" ended
  wait "$pid" || true
  pid=""
}

first_session
second_session
viewer_sessions
echo "smoke: passed"
