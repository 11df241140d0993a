# Shared by scripts/run and scripts/test: the project root and the Debian
# packages the build and the tests need.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# cairo, fontconfig and FreeType draw the PDF printer's sheets and find its fonts.
BUILD_PACKAGES=(cmake g++ make pkg-config libncurses-dev libcairo2-dev libfontconfig-dev libfreetype-dev)
# The PDF printer's default font, and one with CJK glyphs for its fallback.
TEST_PACKAGES=(libgtest-dev fonts-dejavu-core fonts-wqy-microhei)
# Without these the benchmarks are not built and the end-to-end tests skip.
OPTIONAL_TEST_PACKAGES=(libbenchmark-dev tmux cups-daemon cups-client cups-core-drivers cups-filters
  poppler-utils lintian clang libclang-rt-14-dev)

have_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# ensure_packages [--optional] PKG...: installs the missing packages with
# apt-get when run as root. Otherwise a missing required package stops the
# script with the command that installs it; missing optional ones are named.
ensure_packages() {
  local optional=0
  if [ "${1:-}" = "--optional" ]; then
    optional=1
    shift
  fi
  command -v dpkg-query >/dev/null 2>&1 || return 0  # not Debian: let the build speak
  local missing=() p
  for p in "$@"; do
    have_package "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing: ${missing[*]}"
    if [ -z "${QUIL_APT_UPDATED:-}" ]; then
      DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null || true
      QUIL_APT_UPDATED=1
    fi
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}" >/dev/null; then
      return 0
    fi
    [ $optional -eq 1 ] && { echo "Could not install (optional): ${missing[*]}"; return 0; }
    echo "apt-get could not install: ${missing[*]}" >&2
    exit 1
  fi
  if [ $optional -eq 1 ]; then
    echo "Optional Debian packages not installed: ${missing[*]}"
    return 0
  fi
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
}

jobs_count() {
  nproc 2>/dev/null || echo 2
}
