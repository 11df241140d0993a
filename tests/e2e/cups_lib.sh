# Shared by the end-to-end scripts that print through CUPS: private cupsds
# (each with its own ServerRoot, spool, logs and Unix socket under CUPS_WORK,
# never /etc/cups or the system's scheduler) and a queue PPD whose pass-through
# filter captures each job's bytes unchanged. The cupsds live in CUPS_WORK, a
# directory the script removes: lib.sh's WORK unless the script sets it.

CUPS_WORK=${CUPS_WORK:-${WORK:-}}
cupsd_pids=()

# need_cups [TOOL...]: exits 77 unless cupsd, the clients, the tools named,
# the pass-through filter and root are there.
need_cups() {
  local tool
  # Root first: a user's PATH has no sbin, where cupsd is, and could not start it anyway.
  [[ $(id -u) -eq 0 ]] || { echo "SKIP: starting a cupsd needs root"; exit 77; }
  for tool in cupsd lp lpstat lpadmin "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [[ -x /usr/lib/cups/filter/gziptoany ]] || { echo "SKIP: cups-core-drivers is not installed"; exit 77; }
}

# Whether process $1 is still one of ours (a pid may be reused once it is gone).
cupsd_ours() { [[ "$( { tr '\0' ' ' <"/proc/$1/cmdline"; } 2>/dev/null)" == *"$CUPS_WORK"* ]]; }

# The jobs queue $1 has completed.
completed() { lpstat -W completed -o "$1" 2>/dev/null | wc -l; }
# Waits until queue $1 has finished one more job than $2.
wait_job() {
  local _
  for _ in $(seq 1 200); do
    if [[ -z "$(lpstat -o "$1" 2>/dev/null)" && $(completed "$1") -gt $2 ]]; then return 0; fi
    sleep 0.05
  done
  return 1
}

# start_cupsd NAME [LISTEN]: a private cupsd in $CUPS_WORK/NAME, listening on
# its own socket $CUPS_WORK/NAME/sock and on LISTEN (host:port) when given.
# Returns 1 when it does not come up (a port in use).
start_cupsd() {
  local d="$CUPS_WORK/$1" listen=${2:-}
  # The host's and the user's destinations and options (LPDEST, PRINTER,
  # ~/.cups, lpoptions and client.conf in /etc/cups) never reach a queue: the
  # clients and the program read an empty home and server root of our own.
  unset LPDEST PRINTER
  export HOME="$CUPS_WORK/home" CUPS_SERVERROOT="$CUPS_WORK/client"
  mkdir -p "$HOME" "$CUPS_SERVERROOT"
  mkdir -p "$d"/{spool,cache,state,tmp,log,out}
  chmod 755 "$CUPS_WORK" "$d"
  chmod 1777 "$d/tmp" "$d/out"  # filters run as lp
  {
    echo "Listen $d/sock"
    [[ -n "$listen" ]] && echo "Listen $listen"
    # Private: nothing is advertised on the network.
    printf 'LogLevel warn\nWebInterface No\nBrowsing No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n'
  } >"$d/cupsd.conf"
  cat >"$d/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $d
RequestRoot $d/spool
CacheDir $d/cache
StateDir $d/state
TempDir $d/tmp
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
CONF
  setsid cupsd -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" </dev/null >"$d/cupsd.out" 2>&1 &
  local pid=$! _
  for _ in $(seq 1 100); do
    if CUPS_SERVER="$d/sock" lpstat -r 2>/dev/null | grep -q "is running"; then
      cupsd_pids+=("$pid")
      return 0
    fi
    cupsd_ours "$pid" || break
    sleep 0.05
  done
  if cupsd_ours "$pid"; then kill -TERM "$pid"; fi
  wait "$pid" 2>/dev/null
  return 1
}

# Stops every cupsd that start_cupsd started.
stop_cupsds() {
  local p
  for p in "${cupsd_pids[@]}"; do
    if cupsd_ours "$p"; then kill -TERM "$p" 2>/dev/null; fi
    wait "$p" 2>/dev/null
  done
  cupsd_pids=()
}

# cups_log NAME: the end of that cupsd's logs, for a failure report.
cups_log() { tail -n 20 "$CUPS_WORK/$1/log/error_log" "$CUPS_WORK/$1/cupsd.out" 2>/dev/null; }

# same_stream A B: two printer streams are the same byte for byte but for the
# header's clock time, since prints compared run one after the other and may
# fall in two minutes.
same_stream() {
  local a="$CUPS_WORK/cmp.a" b="$CUPS_WORK/cmp.b"
  local clock='s/[ 0-9]?[0-9]:[0-9]{2} ?[AaPp][Mm]/HH:MM/g'
  LC_ALL=C sed -E "$clock" "$1" >"$a" && LC_ALL=C sed -E "$clock" "$2" >"$b" && cmp "$a" "$b"
}

# write_capture_ppd FILE: a Letter printer whose filter passes raw and text
# jobs through unchanged, for a queue with a file: device.
write_capture_ppd() {
  cat >"$1" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTURE.PPD"
*Manufacturer: "Test"
*Product: "(Capture)"
*ModelName: "Capture"
*ShortNickName: "Capture"
*NickName: "Capture"
*PSVersion: "(3010.000) 0"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "text/plain 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
PPD
}
