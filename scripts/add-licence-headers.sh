#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Puts the licence header at the top of every file of the repository that can carry a comment
# and has none yet, in the comment syntax of the file: C++, CMake, shell, the desktop entry,
# XML and SVG, Markdown, scdoc manual sources. Files that cannot carry a comment (pictures,
# fuzz seeds, the Debian copyright and changelog) are covered by .reuse/dep5 instead.
#
#   scripts/add-licence-headers.sh [file...]     (default: every tracked or new file)
#
# Idempotent: a file that names its licence within its first lines is left alone. Afterwards
# `reuse lint` tells whether anything is still without a licence.
set -euo pipefail
cd "$(dirname "$0")/.."

# The AppStream data is published under its metadata licence, everything else under the
# program's.
licence_for() {
  case $1 in
    *.metainfo.xml) echo CC0-1.0 ;;
    *) echo GPL-3.0-or-later ;;
  esac
}

# The header lines as a file of that kind writes them, one per output line.
header_for() {
  local file=$1 licence
  licence=$(licence_for "$file")
  # The tags are split so that licence tools do not read these lines as this file's own.
  local copyright="SPDX-File""CopyrightText: 2026 The Zanomi developers"
  local identifier="SPDX-License-""Identifier: $licence"
  case $file in
    *.cpp | *.h | *.hpp | *.c)
      printf '// %s\n// %s\n' "$copyright" "$identifier" ;;
    *.xml | *.svg | *.md)
      printf '<!--\n%s\n%s\n-->\n' "$copyright" "$identifier" ;;
    *.scd)
      printf '; %s\n; %s\n' "$copyright" "$identifier" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.bash | .gitignore | */.gitignore \
      | *.desktop | .ci/* | */completions/* | */completion/*)
      printf '# %s\n# %s\n' "$copyright" "$identifier" ;;
    *)
      # A script without an extension (run.sh's kind of file under another name).
      if head -n 1 "$file" | grep -q '^#!'; then
        printf '# %s\n# %s\n' "$copyright" "$identifier"
      fi ;;
  esac
}

# Lines that must stay first: a script's interpreter line, the XML declaration, the name line
# an scdoc source begins with.
keeps_first_line() {
  local file=$1 first
  first=$(head -n 1 "$file")
  case $file in
    *.scd) return 0 ;;
  esac
  [[ $first == '#!'* || $first == '<?xml'* ]]
}

if (($# > 0)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files --cached --others --exclude-standard)
fi

changed=0
left=()
for file in "${files[@]}"; do
  [[ -f $file && ! -L $file ]] || continue
  case $file in
    LICENSE | LICENSES/* | .reuse/* | fuzz/corpus/* | *.png | *.json) continue ;;
  esac
  # Already licensed (the marker is split so that this script is not taken for one).
  if head -n 12 "$file" | grep -q 'SPDX-License-''Identifier:'; then
    continue
  fi
  header=$(header_for "$file")
  if [[ -z $header ]]; then
    left+=("$file")
    continue
  fi
  {
    if keeps_first_line "$file"; then
      head -n 1 "$file"
      printf '%s\n' "$header"
      rest_from=2
    else
      printf '%s\n' "$header"
      rest_from=1
    fi
    # A blank line between the header and what follows, unless there is one already.
    if [[ -n $(tail -n +"$rest_from" "$file" | head -n 1) ]]; then
      echo
    fi
    tail -n +"$rest_from" "$file"
  } >"$file.licence-header"
  chmod --reference="$file" "$file.licence-header"
  mv "$file.licence-header" "$file"
  echo "header added: $file"
  changed=$((changed + 1))
done

echo "$changed file(s) given a header"
if ((${#left[@]})); then
  # Pictures, seeds and the like: fine when .reuse/dep5 covers them, `reuse lint` says.
  echo "without a comment syntax, left to .reuse/dep5: ${left[*]}"
fi
