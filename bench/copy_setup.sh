# Sourced by the copy benchmarks after they set `here` (the project root) and
# `prefix` (two letters): finds the binary (QUIL_BINARY, else the newest build),
# checks for tmux and python3, and makes `work`, a directory with an 8.3 name
# on the disk under test (TMPDIR, /tmp by default) so that it can be typed as
# the destination, `cfg` for the settings, and `sock`, a tmux server of its own;
# all of them go at exit. The program runs in its pane "qm": screen and send.
bin=${QUIL_BINARY:-}
if [[ -z "$bin" ]]; then
  for candidate in "$here/build/release/quillmate" "$here/build/dev/quillmate" \
                   "$here/build/test/quillmate" $(ls -t "$here"/build*/quillmate 2>/dev/null); do
    if [[ -x "$candidate" ]]; then bin=$candidate; break; fi
  done
fi
[[ -n "$bin" && -x "$bin" ]] || { echo "no quillmate binary (build it, or set QUIL_BINARY)"; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed"; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed"; exit 1; }

base=${TMPDIR:-/tmp}
work=""
for _ in 1 2 3 4 5 6 7 8; do
  name="$prefix$(printf '%06d' $(( (RANDOM * 32768 + RANDOM) % 1000000 )))"
  if mkdir "$base/$name" 2>/dev/null; then work="$base/$name"; break; fi
done
[[ -n "$work" ]] || { echo "cannot make a work directory in $base"; exit 1; }
cfg=$(mktemp -d)
sock="$cfg/tmux.sock"  # the tmux server's socket, removed with cfg
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work" "$cfg"
}
trap cleanup EXIT
screen() { tmux -S "$sock" capture-pane -p -t qm; }
send() { tmux -S "$sock" send-keys -t qm "$@"; }
