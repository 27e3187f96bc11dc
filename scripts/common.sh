# Shared by scripts/run and scripts/test: install what is missing, configure and build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# lame, opus-tools and flac are the peers that bench/bench_export measures the export against;
# pandoc and poppler-utils (pdftotext) those that bench/bench_books measures the readers against.
# ffmpeg (ffprobe) and python3-mutagen read the tags and subtitles back in the tests.
# openbox and xdotool give tst_errorreportfocus a desktop that focuses new windows, and keys.
PACKAGES=(cmake g++ make pkg-config qt6-base-dev libpulse-dev libgl-dev
  libespeak-ng-dev espeak-ng-data espeak-ng pulseaudio pulseaudio-utils xvfb xauth sed
  openbox xdotool
  clang-format git libxcb1-dev qt6-translations-l10n fonts-dejavu-core
  libsndfile1-dev libsoxr-dev libmp3lame-dev lame opus-tools flac libtag1-dev ffmpeg python3-mutagen
  libpoppler-qt6-dev libzip-dev pandoc poppler-utils)
# Checks of the installed layout (scripts/test) and the package build (scripts/package).
INSTALL_TOOLS=(desktop-file-utils appstream strace man-db file)
PACKAGE_TOOLS=(dpkg-dev debhelper devscripts lintian xz-utils)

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

# configure_and_build BUILD_DIR [--target TARGET]... [cmake options...]
# Configures every time, so that the options hold also in a build folder made earlier. Builds
# the targets named, or all.
configure_and_build() {
  local dir=$1
  shift
  local targets=()
  while [ "${1:-}" = --target ]; do
    targets+=(--target "$2")
    shift 2
  done
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" >&2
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

# Fails on a connect() of three arguments: a functor without a context object, which lives on
# after the objects it uses are gone (QT_NO_CONTEXTLESS_CONNECT refuses it from Qt 6.7 on; this
# catches it with the Qt of Debian 12 too). Counts the arguments at the call's own level, with
# comments and literals blanked out first.
check_connects() {
  perl -0777 -ne '
    s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])*\x27}{
      (my $blank = $&) =~ s/[^\n]/ /g; $blank }gse;
    while (/(?<![\w.>:~])(?:QObject::)?connect\s*\(/g) {
      my ($at, $depth, $args) = (pos, 1, 1);
      for (my $i = $at; $i < length && $depth > 0; ++$i) {
        my $c = substr($_, $i, 1);
        if ($c =~ /[([{]/) { ++$depth }
        elsif ($c =~ /[)\]}]/) { --$depth }
        elsif ($c eq "," && $depth == 1) { ++$args }
      }
      next unless $args == 3;
      my $line = 1 + (substr($_, 0, $at) =~ tr/\n//);
      print STDERR "$ARGV:$line: connect() without a context object\n";
      $failed = 1;
    }
    END { exit($failed ? 1 : 0) }
  ' "$@"
}

# Fails on a source file that clang-format would change, on a connect() without a context
# object, and on two files whose names differ only in letter case (they clash on case-blind
# file systems).
check_sources() {
  local files
  mapfile -t files < <(source_files | grep -E '\.(cpp|h)$')
  (cd "$ROOT" && clang-format --dry-run -Werror "${files[@]}") || {
    echo "Formatting differs from .clang-format: run clang-format -i on the files above." >&2
    return 1
  }
  (cd "$ROOT" && check_connects "${files[@]}") || {
    echo "Name the object a connected functor works for (connect(sender, signal, context, f))." >&2
    return 1
  }
  local clashes
  clashes=$(source_files | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
  if [ -n "$clashes" ]; then
    echo "File names that differ only in letter case: $clashes" >&2
    return 1
  fi
  check_private_libraries
}

# eSpeak NG and libpulse belong to the speech library, which links them privately: of src/,
# only its .cpp files and the headers of its engine/private/ include them, and the companions
# and the renderer call no eSpeak NG function.
check_private_libraries() {
  local files leaks
  mapfile -t files < <(source_files | grep -E '^src/.*\.(cpp|h)$')
  leaks=$(
    cd "$ROOT"
    grep -lE '#include *<(espeak-ng|pulse)/' "${files[@]}" |
      grep -vE '^src/speech/(engine/private/.*|.*\.cpp)$' || true
    grep -lE '\bespeak_' "${files[@]}" | grep -E '^src/(companions|render)/' || true
  )
  if [ -n "$leaks" ]; then
    echo "eSpeak NG or libpulse outside the speech library's own sources:" >&2
    echo "$leaks" >&2
    return 1
  fi
}
