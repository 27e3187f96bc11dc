# Shared by scripts/run and scripts/test: install what is missing, configure and build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# lame, opus-tools and flac are the peers that bench/bench_export measures the export against;
# pandoc and poppler-utils (pdftotext) those that bench/bench_books measures the readers against.
PACKAGES=(cmake g++ make pkg-config qt6-base-dev libpulse-dev libgl-dev
  libespeak-ng-dev espeak-ng-data espeak-ng pulseaudio pulseaudio-utils xvfb xauth sed
  clang-format git libxcb1-dev qt6-translations-l10n fonts-dejavu-core
  libsndfile1-dev libsoxr-dev lame opus-tools flac
  libpoppler-qt6-dev libzip-dev pandoc poppler-utils)
# Checks of the installed layout (scripts/test) and the package build (scripts/package).
INSTALL_TOOLS=(desktop-file-utils appstream strace)
PACKAGE_TOOLS=(dpkg-dev lintian)

install_missing_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Another apt run (an unattended upgrade, a second build) is waited for rather than failed on.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >&2
}

# configure_and_build BUILD_DIR [cmake options...]
# Configures every time, so that the options hold also in a build folder made earlier.
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" >&2
}

# The project's files: git's list, or the tree without build folders where there is no git.
source_files() {
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" ls-files
  else
    (cd "$ROOT" && find . \( -name .git -o -name 'build*' -o -name 'fuzz-build*' \) -prune \
      -o -type f -print | sed 's|^\./||')
  fi
}

# Fails on a source file that clang-format would change, and on two files whose names differ
# only in letter case (they clash on case-blind file systems).
check_sources() {
  local files
  mapfile -t files < <(source_files | grep -E '\.(cpp|h)$')
  (cd "$ROOT" && clang-format --dry-run -Werror "${files[@]}") || {
    echo "Formatting differs from .clang-format: run clang-format -i on the files above." >&2
    return 1
  }
  local clashes
  clashes=$(source_files | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
  if [ -n "$clashes" ]; then
    echo "File names that differ only in letter case: $clashes" >&2
    return 1
  fi
}
