#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later
# "check && pass ... || fail ..." reads as if-then-else throughout: pass only prints.
# shellcheck disable=SC2015

# Builds the Debian package from a built tree, installs it and checks what it installed: the
# control fields and dependencies, the file layout, what Debian's own package checker
# (lintian) says, the manuals, the desktop entry and the AppStream data (with the validators
# the desktops themselves trust), the icons, and that both installed programs run.
#
#   test-package.sh <build dir> <source dir> <version> <1 if zanomi-pdf is built, else 0>
#                   <app id> <icon size>...
#
# The app id and the icon sizes are the build's (ZANOMI_APP_ID, ZANOMI_ICON_SIZES).
#
# Outside CI the package is only unpacked into a scratch root and apt merely simulates the
# install, so a developer's machine is never changed. In CI (CI=true, as root) it is installed
# for real, which also runs the package manager's triggers and takes the programs from /usr/bin
# exactly as a user would; it is removed again at the end unless it was there before.
set -uo pipefail

# Packages the program cannot run without; the Qt libraries come from the links the
# executables have, the rest (the CUPS client library, loaded at run time, among them) are
# named by hand.
readonly kRequiredDepends=(
  libqt6core6 libqt6gui6 libqt6widgets6 libcups2
  qt6-qpa-plugins fonts-ipafont-gothic qt6-translations-l10n
)

build_dir=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
has_pdf_tool=$4
readonly kAppId=$5
readonly kIconSizes=("${@:6}")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() {
  echo "ok:   $*"
}
abort() {
  echo "FAIL: $*"
  exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zanomi-package.XXXXXX")
installed_for_real=0
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if ((installed_for_real)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 zanomi \
      >/dev/null || echo "warning: could not remove the zanomi package again"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli file pdfinfo \
            Xvfb xwininfo xprop lintian man bash; do
  command -v "$tool" >/dev/null || abort "'$tool' is not installed (scripts/install-deps.sh --test)"
done

# --- the package -----------------------------------------------------------------------------
cd "$scratch" || abort "no scratch directory"
if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >cpack.log 2>&1; then
  cat cpack.log
  abort "cpack could not build the package"
fi
arch=$(dpkg --print-architecture)
deb=$scratch/out/zanomi_${version}_${arch}.deb
[[ -f $deb ]] || abort "cpack made no zanomi_${version}_${arch}.deb: $(ls "$scratch/out")"
pass "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

field() { dpkg-deb --field "$deb" "$1"; }
for expected in "Package=zanomi" "Version=$version" "Architecture=$arch" "Section=education"; do
  name=${expected%%=*} want=${expected#*=}
  got=$(field "$name")
  [[ $got == "$want" ]] && pass "$name: $got" || fail "$name is '$got', expected '$want'"
done
depends=$(field Depends)
echo "      Depends: $depends"
for package in "${kRequiredDepends[@]}"; do
  # A whole name in the comma-separated list, with or without a version constraint.
  grep -Eq "(^|, )$package( \(|,|$)" <<<"$depends" || fail "Depends lacks $package"
done
# The printer system is asked through the program's own code alone: Qt Print Support, which
# would ask it too, is no longer needed.
if grep -Eq '(^|, )libqt6printsupport6( \(|,|$)' <<<"$depends"; then
  fail "Depends names libqt6printsupport6, which neither program links"
else
  pass "Depends without Qt Print Support"
fi
# Japanese input on fcitx5 desktops; a recommendation, so that other desktops need not have it.
recommends=$(field Recommends)
grep -Eq '(^|, )fcitx5-frontend-qt6(,|$)' <<<"$recommends" \
  && pass "Recommends: $recommends" || fail "Recommends lacks fcitx5-frontend-qt6: '$recommends'"
apt-cache show fcitx5-frontend-qt6 >/dev/null 2>&1 || fail "apt does not know fcitx5-frontend-qt6"
# The project has no published address yet; a made-up one would send people nowhere.
homepage=$(field Homepage)
[[ -z $homepage ]] || fail "the package names a Homepage ($homepage) the project does not have"
# Every entry must name a package apt knows, in a version it can have.
if ! apt_log=$(apt-get --simulate --quiet install "$deb" 2>&1); then
  echo "$apt_log"
  fail "apt cannot satisfy the package's dependencies"
else
  pass "apt can satisfy Depends"
fi

# --- what it installs ------------------------------------------------------------------------
root=$scratch/root
dpkg-deb --extract "$deb" "$root" || abort "dpkg-deb could not unpack the package"

expected_files=(
  usr/bin/zanomi
  usr/share/doc/zanomi/copyright
  usr/share/doc/zanomi/changelog.gz
  usr/share/man/man1/zanomi.1.gz
  usr/share/man/ja/man1/zanomi.1.gz
  "usr/share/applications/$kAppId.desktop"
  "usr/share/metainfo/$kAppId.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$kAppId.svg"
)
((has_pdf_tool)) && expected_files+=(
  usr/bin/zanomi-pdf
  usr/share/man/man1/zanomi-pdf.1.gz
  usr/share/man/ja/man1/zanomi-pdf.1.gz
  usr/share/bash-completion/completions/zanomi-pdf
)
for size in "${kIconSizes[@]}"; do
  expected_files+=("usr/share/icons/hicolor/${size}x${size}/apps/$kAppId.png")
done
for path in "${expected_files[@]}"; do
  [[ -f $root/$path ]] || fail "the package lacks /$path"
done
# Nothing of the build (static libraries, headers, test programs) may leak into the package.
stray=$(cd "$root" && find . -type f | sed 's|^\./||' \
  | grep -Ev '^usr/bin/zanomi(-pdf)?$|^usr/share/(applications|metainfo|icons/hicolor)/|^usr/share/(doc|man)/|^usr/share/bash-completion/completions/zanomi-pdf$' || true)
[[ -z $stray ]] || fail "the package holds files it should not: $stray"

for program in zanomi zanomi-pdf; do
  [[ -f $root/usr/bin/$program ]] || continue
  description=$(file --brief "$root/usr/bin/$program")
  [[ -x $root/usr/bin/$program && $description == ELF*executable* ]] \
    || fail "/usr/bin/$program is not an executable program: $description"
  # The package strips its programs and must not point them back into the build tree.
  [[ $description == *", stripped"* ]] || fail "/usr/bin/$program is not stripped"
  ! readelf -d "$root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH' \
    || fail "/usr/bin/$program carries a library search path"
done

for size in "${kIconSizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$kAppId.png
  [[ -f $png ]] || continue
  [[ $(file --brief "$png") == "PNG image data, $size x $size,"* ]] \
    || fail "the ${size}x${size} icon is $(file --brief "$png")"
done
svg=$root/usr/share/icons/hicolor/scalable/apps/$kAppId.svg
[[ $(file --brief "$svg") == *"SVG"* ]] || fail "the scalable icon is not an SVG drawing"

# --- what Debian's package checker says ----------------------------------------------------------
# No error and no warning; the informational tags are shown for the record.
if lintian_report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1 \
    | grep -v '^running with root privileges'); then
  pass "lintian: no errors, no warnings"
else
  fail "lintian reports errors or warnings"
fi
if [[ -n $lintian_report ]]; then
  echo "      ${lintian_report//$'\n'/$'\n'      }"
fi

# The changelog the package carries is the release it is.
changelog_version=$(zcat "$root/usr/share/doc/zanomi/changelog.gz" | head -n 1 | sed -n 's/^zanomi (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$version" ]] \
  || fail "the newest entry of the package's changelog is '$changelog_version', the package is $version"
# The teachers' changelog has a section for it, and the manuals carry its date.
grep -Eq "^## $version( |$)" "$source_dir/CHANGELOG.md" || fail "CHANGELOG.md has no section '## $version'"
release_date=$(date -u -d "$(zcat "$root/usr/share/doc/zanomi/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)" +%Y-%m-%d)
for manual in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/ja/man1/*.1.gz; do
  manual_date=$(zcat "$manual" | sed -n 's/^\.TH "[^"]*" "[^"]*" "\([^"]*\)".*/\1/p')
  [[ $manual_date == "$release_date" ]] \
    || fail "${manual#"$root"} is dated '$manual_date', the release $release_date (ZANOMI_RELEASE_EPOCH)"
done

# --- the manuals ---------------------------------------------------------------------------------
# Each one readable with man as installed (compressed), formatted without a complaint from
# groff, with the sections a reader looks for.
manuals=(usr/share/man/man1/zanomi.1.gz usr/share/man/ja/man1/zanomi.1.gz)
((has_pdf_tool)) && manuals+=(usr/share/man/man1/zanomi-pdf.1.gz usr/share/man/ja/man1/zanomi-pdf.1.gz)
for manual in "${manuals[@]}"; do
  [[ -f $root/$manual ]] || continue
  [[ $(file --brief "$root/$manual") == "gzip compressed data, max compression"* ]] \
    || fail "/$manual is not compressed with gzip -9: $(file --brief "$root/$manual")"
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$manual" 2>"$scratch/man.err")
  program=$(basename "$manual" .1.gz)
  if [[ -s $scratch/man.err ]]; then
    cat "$scratch/man.err"
    fail "/$manual: man complains while formatting it"
  elif [[ $manual == */ja/* ]]; then
    grep -q '^名前' <<<"$page" && grep -q "^       $program - " <<<"$page" && grep -q '^説明' <<<"$page" \
      && pass "/$manual reads with man -l" || fail "/$manual lacks 名前 or 説明: $(head -n 5 <<<"$page")"
  else
    grep -q '^NAME' <<<"$page" && grep -q "^       $program - " <<<"$page" && grep -q '^DESCRIPTION' <<<"$page" \
      && pass "/$manual reads with man -l" || fail "/$manual lacks NAME or DESCRIPTION: $(head -n 5 <<<"$page")"
  fi
done

# --- the menu entry and the AppStream data -----------------------------------------------------
desktop=$root/usr/share/applications/$kAppId.desktop
metainfo=$root/usr/share/metainfo/$kAppId.metainfo.xml
# Warnings count too: the menus of some desktops drop an entry over what is only a warning here.
if report=$(desktop-file-validate "$desktop" 2>&1) && ! grep -Eq 'error:|warning:' <<<"$report"; then
  pass "desktop-file-validate${report:+ ($report)}"
else
  echo "$report"
  fail "desktop-file-validate rejects the menu entry"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_program=$(entry Exec | cut -d' ' -f1)
[[ -x $root/usr/bin/$exec_program ]] || fail "the menu entry starts '$exec_program', which the package does not install"
[[ $(entry Icon) == "$kAppId" ]] || fail "the menu entry's icon is '$(entry Icon)', expected $kAppId"
[[ ";$(entry Categories)" == *";Education;"* ]] || fail "the menu entry is not under Education"
[[ -n $(entry 'Name\[ja\]') && -n $(entry Name) ]] || fail "the menu entry lacks its Japanese name or the fallback"

# Offline, because the screenshots live on the project's web space; strict, so that anything
# above a pedantic hint fails. The pedantic hints are shown for the record only (the one
# expected is the capital letter in the id, which is common practice).
if appstreamcli validate --no-net --strict --pedantic "$metainfo"; then
  pass "appstreamcli validate"
else
  fail "appstreamcli rejects the AppStream data"
fi
# The same data as the software centres see it: together with the menu entry and the icons.
if appstreamcli validate-tree --no-net "$root"; then
  pass "appstreamcli validate-tree"
else
  fail "appstreamcli rejects the installed tree"
fi
newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[[ $newest_release == "$version" ]] \
  || fail "the newest release in the AppStream data is '$newest_release', the package is $version"
grep -q "<launchable type=\"desktop-id\">$kAppId.desktop</launchable>" "$metainfo" \
  || fail "the AppStream data does not launch $kAppId.desktop"
grep -q "<id>$kAppId</id>" "$metainfo" || fail "the AppStream data's id is not $kAppId"
grep -q "<icon type=\"stock\">$kAppId</icon>" "$metainfo" || fail "the AppStream data's icon is not $kAppId"
# The screenshot addresses name files of the repository's docs folder; those files must exist.
while read -r url; do
  [[ -f $source_dir/docs/${url##*/docs/} ]] || fail "screenshot $url has no file under docs/"
done < <(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's/.*>//')

# --- the installed programs run ------------------------------------------------------------------
bin=$root/usr/bin
if [[ ${CI:-} == true ]]; then
  if ((EUID != 0)); then
    echo "note: CI without root: the package is checked in the scratch root only"
  elif dpkg-query -W -f='${Status}' zanomi 2>/dev/null | grep -q 'install ok installed'; then
    echo "note: a zanomi package is already installed; it is left alone"
  # Without the recommended input method front end: it is for a desktop's typing, and would
  # stay on the test machine after the package is removed again.
  elif DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=120 "$deb" \
      >apt-install.log 2>&1; then
    installed_for_real=1
    bin=/usr/bin
    pass "apt-get installed the package"
  else
    cat apt-install.log
    fail "apt-get could not install the package"
  fi
fi

# As typed into a terminal: without the test suite's offscreen platform and without a display.
if ((has_pdf_tool)); then
  if (cd "$scratch" && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
        timeout 120 "$bin/zanomi-pdf" sheet.pdf) && [[ -s $scratch/sheet.pdf ]]; then
    pages=$(pdfinfo "$scratch/sheet.pdf" | sed -n 's/^Pages: *//p')
    [[ $pages == 2 ]] && pass "the installed zanomi-pdf made a worksheet of 2 pages" \
      || fail "the installed zanomi-pdf made a worksheet of '$pages' pages, expected 2"
  else
    fail "the installed zanomi-pdf made no worksheet"
  fi
  # Standard output into a pipe, as `zanomi-pdf - | lp` would use it.
  pages=$(cd "$scratch" && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
            timeout 120 "$bin/zanomi-pdf" --count 2 - | pdfinfo - | sed -n 's/^Pages: *//p')
  [[ $pages == 4 ]] && pass "zanomi-pdf --count 2 - | pdfinfo - gives 4 pages" \
    || fail "zanomi-pdf --count 2 - | pdfinfo - gives '$pages' pages, expected 4"

  # bash-completion finds the completion where the package puts it, by the command's name.
  found=$(XDG_DATA_DIRS=$root/usr/share bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion && __load_completion zanomi-pdf \
      && complete -p zanomi-pdf' 2>&1)
  [[ $found == *"-F _zanomi_pdf zanomi-pdf"* ]] && pass "bash-completion loads the completion of zanomi-pdf" \
    || fail "bash-completion does not find the completion of zanomi-pdf: $found"
else
  echo "SKIP: zanomi-pdf is not built in this tree, so the worksheet from the installed program is not checked"
fi

# The installed settings window comes up on a real X server (only the top-level window has a
# class, Qt's helper windows do not) and carries the icon and the window class the menu entry
# names.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $scratch/display ]] && break
  sleep 0.1
done
display=:$(head -n 1 "$scratch/display")
[[ $display != ":" ]] || abort "Xvfb did not start: $(cat "$scratch/xvfb.log")"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" "$bin/zanomi" \
  >"$scratch/zanomi.log" 2>&1 &
app_pid=$!
window=
for _ in $(seq 300); do
  window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null \
    | awk '/"[^"]*Zanomi[^"]*": \("/ { print $1; exit }')
  [[ -n $window ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $window ]]; then
  cat "$scratch/zanomi.log"
  fail "the installed zanomi showed no window"
else
  pass "the installed zanomi opened its window"
  # xprop draws every icon size as text art; its first line says whether there is one. The
  # icon comes just after the first frame, so it is given a few seconds.
  for _ in $(seq 50); do
    properties=$(DISPLAY=$display xprop -id "$window" WM_CLASS _NET_WM_ICON 2>&1 | head -n 2)
    grep -q '^_NET_WM_ICON(CARDINAL)' <<<"$properties" && break
    sleep 0.1
  done
  wm_class=$(entry StartupWMClass)
  grep -q "^WM_CLASS.*\"$wm_class\"" <<<"$properties" \
    || fail "the window's class is not '$wm_class', which the menu entry names: $properties"
  grep -q '^_NET_WM_ICON(CARDINAL)' <<<"$properties" \
    || fail "the window carries no icon: $properties"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all package checks passed"
