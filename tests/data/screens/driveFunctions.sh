# Shell functions that play the game by hand on the virtual display, from
# what the watch script reports in out.txt (the window is $w). Every wait
# is bounded; a step that fails says so in a "drive: ..." line and the run
# goes on, so that the test names the first step that did not come.

# seen LINE: whether an output line starts so.
seen() { grep -aqs "^$1" out.txt; }
# await LINE [TENTHS]: waits for such a line, at most TENTHS tenths of a
# second (default 150).
await() {
  for j in $(seq ${2:-150}); do seen "$1" && return 0; sleep 0.1; done
  echo "drive: no \"$1\""
  return 1
}
# count LINE: how many output lines start so.
count() { grep -ac "^$1" out.txt; }
# awaitmore LINE N: waits until more than N lines start so.
awaitmore() {
  for j in $(seq ${3:-150}); do [ $(count "$1") -gt $2 ] && return 0; sleep 0.1; done
  echo "drive: no new \"$1\""
  return 1
}
# value NAME: the last reported value of NAME.
value() { grep -a "^value $1 " out.txt | tail -1 | cut -d' ' -f$(($(echo "$1" | wc -w) + 2))-; }
# awaitvalue NAME TEXT: waits for the value NAME to be reported as TEXT.
awaitvalue() {
  for j in $(seq ${3:-150}); do [ "$(value "$1")" = "$2" ] && return 0; sleep 0.1; done
  echo "drive: $1 is \"$(value "$1")\", not \"$2\""
  return 1
}
# place NAME: "x y w h" of a control as last reported.
place() { grep -a "^at $1 " out.txt | tail -1 | cut -d' ' -f3-; }

# Pointer moves and presses. Before a press the pointer rests a moment on
# its spot, having come from one pixel beside it, so that the control
# under it has seen it arrive.
moveto() {
  xdotool mousemove --window $w $(($1 + 1)) $2; sleep 0.2
  xdotool mousemove --window $w $1 $2; sleep 0.3
}
clickat() { moveto $1 $2; xdotool click --window $w ${3:-1}; sleep 0.3; }
# clickon NAME [BUTTON]: a press and release in the middle of a control.
clickon() {
  set -- $(place $1) ${2:-1}
  [ -z "$4" ] && { echo "drive: no place of a control"; return 1; }
  clickat $(($1 + $3 / 2)) $(($2 + $4 / 2)) $5
}
# clickinto NAME FX FY: a press at a fraction (per cent) of a control.
clickinto() {
  set -- $(place $1) $2 $3
  [ -z "$4" ] && { echo "drive: no place of a control"; return 1; }
  clickat $(($1 + $3 * $5 / 100)) $(($2 + $4 * $6 / 100))
}
# dragonto FROM TO: holds the left button from one control's middle to
# another's.
dragonto() {
  set -- $(place $1) $(place $2)
  [ -z "$8" ] && { echo "drive: no place of a control"; return 1; }
  x1=$(($1 + $3 / 2)); y1=$(($2 + $4 / 2)); x2=$(($5 + $7 / 2)); y2=$(($6 + $8 / 2))
  moveto $x1 $y1; xdotool mousedown --window $w 1; sleep 0.2
  for k in 1 2 3 4 5 6; do
    xdotool mousemove --window $w $((x1 + (x2 - x1) * k / 6)) $((y1 + (y2 - y1) * k / 6)); sleep 0.1
  done
  sleep 0.3; xdotool mouseup --window $w 1; sleep 0.3
}
key() { timeout 5 xdotool windowfocus --sync $w 2>/dev/null; xdotool key --window $w "$@"; sleep 0.3; }
typetext() { timeout 5 xdotool windowfocus --sync $w 2>/dev/null; xdotool type --window $w --delay 40 "$1"; sleep 0.3; }

# The list entry (NAME_k) whose icon is ICON, from the value NAME reported
# with the list's icons: "STEM k".
entry() {
  k=0
  for icon in $(value "$1"); do
    [ "$icon" = "$2" ] && { echo "$3$k"; return 0; }
    k=$((k + 1))
  done
  echo "drive: no $2 among $1" >&2
  return 1
}

# The play view. A thing's screen point as reported ("x y").
pt() { value "pt $1"; }
# pan EDGE_X EDGE_Y TIME: the camera scrolls while Ctrl is held with the
# pointer on an edge of the view.
pan() {
  xdotool mousemove --window $w $1 $2; xdotool keydown ctrl
  xdotool mousemove --window $w $(($1 + 1)) $2; sleep $3
  xdotool mousemove --window $w 400 240; xdotool keyup ctrl; sleep 0.6
}
# bring NAME: pans until the thing stands clear of the panels, in
# 150..500 x 120..400.
bring() {
  for k in $(seq 30); do
    set -- $(pt $1)
    [ -z "$2" ] || [ "$1" = none ] && return 1
    if [ $2 -lt 120 ]; then pan 400 1 0.1
    elif [ $2 -gt 400 ]; then pan 400 598 0.1
    elif [ $1 -lt 150 ]; then pan 1 240 0.1
    elif [ $1 -gt 500 ]; then pan 798 240 0.1
    else return 0; fi
  done
  return 1
}
# use NAME SCREEN: clicks the thing, at its far top and then beside it,
# until the screen opens (the leader walks to it first).
use() {
  for aim in "" _l _r "" _l _r; do
    before=$(count "open $2")
    bring "$1$aim"
    set -- $1 $2 $(pt "$1$aim")
    [ -z "$4" ] && continue
    clickat $3 $4
    awaitmore "open $2" $before 100 >/dev/null && return 0
  done
  echo "drive: $2 did not open from $1"
  return 1
}

# From the title screen into the crypt with a new character named NAME,
# its unspent points left for the character sheet; the camera is then
# turned onto the leader with a double click on its party button.
newgame() {
  await "placed MainMenuGui" || return 1
  clickon MM_newGame
  await "placed CharCreationScreen" || return 1
  clickon CCS_name; key ctrl+a; typetext "$1"
  clickon CCS_button_finish
  await "placed MessageBoxYesNoDlg" && clickon MBYN_yes
  await "closed CharCreationScreen" 600 || return 1
  for j in $(seq 300); do [ "$(pt chest)" != none ] && [ -n "$(pt chest)" ] && break; sleep 0.1; done
  sleep 2
  clickon PG_btn_ally0; xdotool click --window $w 1; sleep 2
}
# console LINE: runs a line in the console, opened and closed by the key
# left of 1.
console() {
  before=$(count "open ConsoleDlg")
  key grave
  awaitmore "open ConsoleDlg" $before 50 || return 1
  typetext "$1"; key Return; sleep 0.5
  key grave
}
# menuentry WORDS: the pop-up menu's entry (RM_itemN) whose text holds them.
menuentry() {
  n=$(value menu | tr '|' '\n' | grep -a -- "$1" | head -1 | cut -d= -f1)
  [ -n "$n" ] && echo "RM_item$n"
}
