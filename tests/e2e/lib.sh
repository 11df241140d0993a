# Shared by the end-to-end scripts: the binary, a work directory, one tmux
# server of the script's own with an 80x25 pane named "quil", and polling it.
# Sourcing scripts exit 0 on pass, 77 on skip (the last line says why), else fail.
# Nothing outside the work directories is written: the tmux server's socket is
# in one of them and the shells and programs get a home of their own there.

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="$(realpath -m "${QUIL_BINARY:-$E2E_ROOT/build/test/quillmate}")"
WORK="$(mktemp -d)"
# Apart from WORK, which programs under test list.
SOCK_DIR="$(mktemp -d)"
SOCK="$SOCK_DIR/tmux"
# Temporary files of the tools (lintian's, say) go into WORK too.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" TMPDIR="$WORK/tmp"
mkdir -p "$HOME" "$TMPDIR"

e2e_cleanup() {
  tmux -S "$SOCK" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK" "$SOCK_DIR"
}
trap e2e_cleanup EXIT

need_tmux() {
  command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
}
need_binary() {
  [ -x "$BIN" ] || { echo "no binary at $BIN (build first)"; exit 77; }
}

screen() { tmux -S "$SOCK" capture-pane -p -t quil 2>/dev/null; }

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  screen || true
  exit 1
}

# Polls the pane for a text, up to about 10 seconds.
wait_for() {
  local i
  for i in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Starts a shell command line in the 80x25 pane.
start_pane() {
  tmux -S "$SOCK" -f /dev/null new-session -d -s quil -x 80 -y 25 "$1" ||
    { echo "tmux could not start a session"; exit 77; }
}

keys() { tmux -S "$SOCK" send-keys -t quil "$@"; }

# Waits (about 10 seconds) for a file to be written and not empty.
wait_file() {
  local i
  for i in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
