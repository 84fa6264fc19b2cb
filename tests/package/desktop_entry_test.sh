# The extracted menu entry's Exec line run as a file manager runs it: in the home folder, on a
# job in another folder by its absolute path, in either format. The preview must show that job
# with its images.
# Run as: bash desktop_entry_test.sh QUILTFORGE-BINARY TOOLS-FOLDER DESKTOP-FILE
source "$(dirname "$0")/../e2e/lib.sh"
DESKTOP_FILE=$3
start_xvfb
examples=$(copy_examples)
mkdir -p "$WORK/elsewhere"
mv "$examples" "$WORK/elsewhere/my tiles"

# Exec's words, the program named by the extracted binary and %f by the job's path.
exec_line=$(sed -n 's/^Exec=//p' "$DESKTOP_FILE")
read -r -a words <<<"$exec_line"
[ "${words[0]}" = quiltforge ] || fail "Exec runs ${words[0]}"

# open_job NAME: the Exec line on the job of that name; the preview shows its frame, no box.
open_job() {
  local command=("$QF_BIN") word window
  for word in "${words[@]:1}"; do
    [ "$word" = %f ] && word="$WORK/elsewhere/my tiles/$1"
    command+=("$word")
  done
  start_program "$HOME" "${command[@]:1}"
  window=$(window_id "$PREVIEW_TITLE")
  (cd "$WORK/elsewhere/my tiles" && "$QF_TOOLS/render_frame" "$1" "$WORK/expected.bmp")
  expect_picture 5 "$window" "$WORK/expected.bmp" "$1: the job's frame"
  # Only a job whose images all loaded shows its frame, so a box would be open by now.
  ! window_exists error || fail "$1: an error box opened"
  focus "$window"
  tap Escape
  expect_exit 10 "the menu entry's run of $1"
}
open_job isometric-grass-sand.txt
open_job isometric-grass-sand.quilt.toml
# Without the option the classic job finds no images: the option is what made it work.
start_program "$HOME" "$WORK/elsewhere/my tiles/isometric-grass-sand.txt"
window_id error >/dev/null
echo "desktop entry: ok"
