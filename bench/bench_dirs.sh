# Sourced by the bench scripts. make_dir DIR N [ALIASES] makes DIR with N empty
# files and 20 subdirectories, dated an hour ago (older than any listing's
# racy window):
#   ALIASES 10 (the default): names in random order, 8 hex digits and .txt, one
#     in ten a long name with blanks ("report 40 final.text"), which needs an
#     8.3 alias;
#   ALIASES 55: random names of letters and digits (the same for the same N),
#     55% of them too long for 8.3 (9 to 20 characters before the extension, some
#     with a blank), the others fitting it.
make_dir() {
  local dir=$1 n=$2 share=${3:-10}
  mkdir -p "$dir"
  (cd "$dir" && awk -v n="$n" -v share="$share" 'BEGIN {
      srand(n);
      split("abcdefghijklmnopqrstuvwxyz0123456789", ch, "");
      split("txt doc c h log dat md cpp jpg", ext, " ");
      for (i = 0; i < n; i++) {
        if (share == 10) {
          h = (i * 2654435761) % 4294967296;
          if (i % 10) printf "%08x.txt\n", h; else printf "report %d final.text\n", i;
          continue;
        }
        do {
          long = rand() < 0.55;
          len = long ? 9 + int(rand() * 12) : 1 + int(rand() * 8);
          s = "";
          for (k = 0; k < len; k++) s = s ch[1 + int(rand() * 36)];
          if (long && rand() < 0.3) s = substr(s, 1, 4) " " substr(s, 5);
          s = s "." ext[1 + int(rand() * 9)];
        } while (s in seen);
        seen[s] = 1;
        print s;
      } }' | xargs -d '\n' touch && mkdir sub{00..19})
  touch -d '1 hour ago' "$dir"
}
