# Sourced by the bench scripts. make_quiet_settings DRIVE BIN DIR writes into DIR
# the settings record the program writes at its first exit, with the title
# screen switched off (a user who wants speed switches it off). poke FILE
# OFFSET HEX changes one byte of such a record.
poke() { printf "\\x$3" | dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none; }
make_quiet_settings() {
  local drive=$1 bin=$2 dir=$3 empty
  empty=$(mktemp -d)
  mkdir -p "$dir"
  (cd "$empty" && QUILDATA=$dir TERM=xterm-256color "$drive" --quiet 300 --keys ' ' --keys '\e' \
    --keys 'Y' -- "$bin" >/dev/null)
  rm -rf "$empty"
  [[ -s $dir/quil6.dat ]] || { echo "the program wrote no settings file" >&2; return 1; }
  poke "$dir/quil6.dat" 0xD5 00  # pause_at_title
}
