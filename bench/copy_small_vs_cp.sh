#!/usr/bin/env bash
# Copying pages of small files: the File menu's copy of every file of a page,
# marked with Tab, by the real binary on a pseudo-terminal of its own (80 x 25)
# against `cp` of the same files, on the same disk, interleaved, warm caches.
# Two sets: one page of 112 files (114 slots less "." and ".."), and all the
# pages of a directory of 1,000 files, page after page (PgDn), cp run once on
# each page's files. The program is timed from the Enter at the destination
# prompt to the last file of the page under its name in the destination (a
# copy takes its name only when complete), cp from its start to its exit, as
# a whole process; a set's time is the sum of its pages. Each round runs both
# tools on fresh destinations, in turns, the order changing every round.
# Goal: the program within 1.2x cp's time.
#   bench/copy_small_vs_cp.sh [runs] [bytes-per-file] [file-counts]
# Prints one line of figures a set (medians, min and max, in ms) and the ratio.
set -euo pipefail

runs=${1:-11}
file_bytes=${2:-2000}
counts=${3:-112 1000}
goal=1.2
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=qs
source "$here/bench/copy_setup.sh"

cat >"$work/drive.py" <<'PY'
# The program's side: starts it on a pty in SRC and copies its pages one after
# the other. With no sets file it learns them: one line a page, the files in
# the order they took their names (inotify). With one, it prints the
# milliseconds of each page, to the last file of its line under its name
# (polled with stat, so that nothing wakes up at each file the program makes).
import ctypes, fcntl, os, pty, select, struct, sys, termios, time

binary, src, dst, cfg, dest_dos, pages = sys.argv[1:7]
sets = [line.split() for line in open(sys.argv[7])] if len(sys.argv) > 7 else None
pages = int(pages)

pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(src)
    os.execve(binary, [binary], dict(os.environ, QUILDATA=cfg, TERM="xterm-256color"))

seen = b""
def read_some(timeout):
    global seen
    r, _, _ = select.select([fd], [], [], timeout)
    if not r:
        return False
    try:
        data = os.read(fd, 65536)
    except OSError:
        data = b""
    if not data:
        sys.exit("the program ended")
    seen = (seen + data)[-65536:]
    return True

def settle(text=b"", quiet=0.05, limit=20.0):
    """Reads until `text` has come since the last send, then nothing for `quiet` s."""
    end = time.monotonic() + limit
    while text and text not in seen:
        if time.monotonic() > end:
            sys.exit(f"never showed: {text!r}")
        read_some(0.05)
    while read_some(quiet):
        pass

def send(data):
    global seen
    seen = b""
    os.write(fd, data)

def learn(want):
    libc = ctypes.CDLL(None, use_errno=True)
    watch = libc.inotify_init1(os.O_NONBLOCK)
    if watch < 0 or libc.inotify_add_watch(watch, dst.encode(), 0x100 | 0x80) < 0:
        sys.exit("inotify")  # IN_CREATE | IN_MOVED_TO
    send(b"\r")
    got, buf = [], b""
    while len(got) < want:
        r, _, _ = select.select([fd, watch], [], [], 10.0)
        if not r:
            sys.exit(f"{len(got)} of {want} files came")
        if watch in r:
            buf += os.read(watch, 65536)
            while len(buf) >= 16:
                n = struct.unpack_from("iIII", buf)[3]
                name = buf[16:16 + n].rstrip(b"\0").decode()
                buf = buf[16 + n:]
                if not name.startswith("."):
                    got.append(name)
        if fd in r:
            read_some(0)
    os.close(watch)
    print(" ".join(got))

def timed(last):
    path = os.path.join(dst, last)
    t0 = time.perf_counter()
    send(b"\r")
    while True:
        try:
            os.stat(path)
            break
        except FileNotFoundError:
            pass
        read_some(0)
        if time.perf_counter() - t0 > 10:
            sys.exit(f"{last} never came")
        time.sleep(0.00005)
    print(f"{(time.perf_counter() - t0) * 1000:.3f}")

settle(b"(tm)", quiet=0.2)
send(b" ")
settle(b"Page Dn")
left = len(os.listdir(src))
for page in range(pages):
    if page:
        send(b"\x1b[6~")  # PgDn
        settle()
    send(b"\t")
    settle()
    send(b"f")
    settle(b"mark files")
    send(b"c")
    settle(b"Enter path to copy to:")
    send(dest_dos.encode())
    settle()
    if sets is None:
        want = min(left, 112 if page == 0 else 114)
        left -= want
        learn(want)
    else:
        timed(sets[page][-1])
    settle(quiet=0.1)
os.kill(pid, 15)
os.waitpid(pid, 0)
PY

# Runs cp on the files of each page set (one line a page: the names), from the
# source directory into `dst`; prints the milliseconds of all of them together.
cat >"$work/cp.py" <<'PY'
import subprocess, sys, time
src, dst, sets = sys.argv[1], sys.argv[2], sys.argv[3]
total = 0.0
for line in open(sets):
    names = line.split()
    t0 = time.perf_counter()
    subprocess.run(["cp", *names, dst + "/"], cwd=src, check=True)
    total += time.perf_counter() - t0
print(f"{total * 1000:.3f}")
PY

settle() {
  rm -rf "$work/DST" "$work/CPD"
  mkdir "$work/DST" "$work/CPD"
  sync
  sleep 0.2
}

# Median, minimum and maximum of the arguments.
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)], v[1], v[NR]}'; }

dest_dos=$(printf '%s' "$work/DST" | tr / '\\')
for files in $counts; do
  rm -rf "$work/SRC"
  mkdir "$work/SRC"
  # Long lower-case names, as Linux directories hold them: each copy keeps its name.
  for ((i = 1; i <= files; ++i)); do
    head -c "$file_bytes" /dev/urandom >"$work/SRC/small-file-$(printf '%04d' "$i").txt"
  done
  cat "$work"/SRC/* >/dev/null
  pages=$(( (files + 2 + 113) / 114 ))

  # A first run of the program learns which files each page holds; both tools
  # then copy the same sets.
  settle
  python3 "$work/drive.py" "$bin" "$work/SRC" "$work/DST" "$cfg" "$dest_dos" "$pages" \
    >"$work/sets"
  copied=$(wc -w <"$work/sets")
  [[ $copied -eq $files ]] || { echo "the program copied $copied of $files files"; exit 1; }
  settle
  python3 "$work/cp.py" "$work/SRC" "$work/CPD" "$work/sets" >/dev/null

  cp_times=() prog_times=()
  program_round() {
    settle
    local t
    t=$(python3 "$work/drive.py" "$bin" "$work/SRC" "$work/DST" "$cfg" "$dest_dos" "$pages" \
      "$work/sets" | awk '{s += $1} END {printf "%.3f", s}')
    [[ $(ls "$work/DST" | wc -l) -eq $files ]] || { echo "a program run copied too few files"; exit 1; }
    prog_times+=("$t")
  }
  cp_round() {
    settle
    cp_times+=("$(python3 "$work/cp.py" "$work/SRC" "$work/CPD" "$work/sets")")
  }
  for ((i = 0; i < runs; ++i)); do
    if ((i % 2)); then program_round; cp_round; else cp_round; program_round; fi
  done
  read -r cp_med cp_min cp_max < <(stats "${cp_times[@]}")
  read -r q_med q_min q_max < <(stats "${prog_times[@]}")
  ratio=$(awk -v p="$q_med" -v c="$cp_med" 'BEGIN {printf "%.2f", p / c}')
  verdict=$(awk -v r="$ratio" -v g="$goal" 'BEGIN {print (r <= g ? "goal met" : "goal NOT met")}')
  what="$files files of $file_bytes bytes"
  ((pages > 1)) && what="$what ($pages pages)"
  printf 'copy %s, median of %d: quillmate %.2f ms (%.2f-%.2f), cp %.2f ms (%.2f-%.2f), ratio %s (goal <= %s, %s)\n' \
    "$what" "$runs" "$q_med" "$q_min" "$q_max" "$cp_med" "$cp_min" "$cp_max" "$ratio" "$goal" "$verdict"
done
