# Sourced by the bench scripts: the texts they lay out and print, made the
# same way every time. make_samples DIR writes one megabyte of each kind into
# DIR/prose.1 (words and commas), DIR/source.1 (code with tabs) and DIR/long.1
# (lines of 2,000 to 5,000 characters); the scripts repeat them to the size
# they want.
make_samples() {
  awk 'BEGIN { srand(1); n = 0; line = "";
    while (n < 1048576) {
      w = ""; k = 1 + int(rand() * 10);
      for (i = 0; i < k; i++) w = w substr("etaoinshrdlucmfwypvbgkjqxz", 1 + int(rand() * (rand() < .5 ? 8 : 26)), 1);
      line = line w (rand() < .08 ? ", " : " ");
      if (length(line) > 70) { print line "."; n += length(line) + 2; line = "";
        if (rand() < .12) { print ""; n++ } }
    } }' >"$1/prose.1"
  awk 'BEGIN { srand(2); n = 0;
    split("if (count > limit) {|return value;|for (int i = 0; i < n; ++i) total += table[i];|}|// Walks the list and frees every node.|static int helper(const char* name, size_t len);|x = (y << 3) | mask;|while (*p != 0) ++p;", l, "|");
    while (n < 1048576) {
      d = int(rand() * 4); s = "";
      for (i = 0; i < d; i++) s = s "\t";
      if (rand() < .33) s = s "    ";
      s = s l[1 + int(rand() * 8)]; print s; n += length(s) + 1;
      if (rand() < .1) { print ""; n++ } } }' >"$1/source.1"
  awk 'BEGIN { srand(3); n = 0;
    while (n < 1048576) {
      line = ""; target = 2000 + int(rand() * 3000);
      while (length(line) < target) line = line substr("lorem ipsum dolor sit amet consectetur adipiscing elit sed do ", 1 + int(rand() * 50), 1 + int(rand() * 9)) " ";
      print line; n += length(line) + 1 } }' >"$1/long.1"
}
