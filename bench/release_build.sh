# Sourced by the bench scripts. release_build [BUILD_DIR] prints the build to
# time, as an absolute path: BUILD_DIR when given, else a Release build of the
# project made (or brought up to date) in build/release-bench, with the
# benchmarks' own programs (the pty driver, the floor).
release_build() {
  local root build=${1:-}
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [[ -z "$build" ]]; then
    build=$root/build/release-bench
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIL_TESTS=OFF -DQUIL_BENCH=ON \
      -DQUIL_WERROR=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
  fi
  realpath "$build"
}
