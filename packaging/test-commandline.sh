#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# zanomi-pdf's --help, its bash completion and its manuals must say the same: every option
# that --help lists, and every choice it names, is offered by the completion and described
# in both manuals, and neither names an option the command does not have. An option added
# to the command without its completion and manual fails here.
#
#   test-commandline.sh <check> <zanomi-pdf> <source dir> <built manual dir>
#
# check: completion-options, completion-choices or manuals.
set -uo pipefail

check=$1
command=$2
source_dir=$3
manual_dir=$4
completion=$source_dir/packaging/completions/zanomi-pdf

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

help=$(QT_QPA_PLATFORM=offscreen "$command" --help) || { echo "FAIL: zanomi-pdf --help failed"; exit 1; }

# The option lines of --help: two blanks, the names (and value), then the description after
# a wide gap; a description running on continues on lines indented further.
option_block() {
  sed -n '/^オプション:/,/^$/p' <<<"$help" | tail -n +2
}
# The long names of one option line.
names_of() {
  local names=${1#  }
  names=${names%%  *}
  grep -oE -- '--[a-z0-9-]+' <<<"$names"
}
mapfile -t help_options < <(option_block | grep -E '^  -' | while IFS= read -r line; do names_of "$line"; done | sort -u)
((${#help_options[@]} > 10)) || { echo "FAIL: too few options found in --help: ${help_options[*]}"; exit 1; }

# The description of the option whose names include $1, continuation lines joined.
description_of() {
  option_block | awk -v want="$1" '
    /^  -/ {
      names = $0; sub(/^  /, "", names); sub(/  .*/, "", names)
      found = 0
      n = split(names, parts, /[ ,]+/)
      for (i = 1; i <= n; i++) if (parts[i] == want) found = 1
      if (found) { text = $0; sub(/^  [^ ].*[^ ]  +/, "", text); print text }
      next
    }
    found { sub(/^ +/, ""); print }'
}
# The choice names a description gives: its words of lower-case ASCII that are not options.
choices_in() {
  grep -oE -- '(^|[^-a-z0-9])[a-z][a-z-]*[a-z]' <<<"$1" | sed -E 's/^[^a-z]//' | sort -u
}
# Does the option take a value (<kind>, <n>...)?
takes_value() {
  option_block | grep -E '^  -' | while IFS= read -r line; do
    names=${line#  }
    names=${names%%  *}
    if grep -qE -- "(^|[ ,])$1( |,|$)" <<<"$names"; then
      [[ $names == *"<"* ]] && echo yes || echo no
      break
    fi
  done
}

# What the completion offers for the words typed so far (the last one being completed),
# run by bash-completion itself as the interactive shell would.
complete_words() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion || exit 97
    source "$1" || exit 98
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _zanomi_pdf zanomi-pdf "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"
  ' completion "$completion" "$@" | sort -u
}

case $check in
  completion-options)
    [[ -f /usr/share/bash-completion/bash_completion ]] \
      || { echo "FAIL: bash-completion is not installed (scripts/install-deps.sh --test)"; exit 1; }
    mapfile -t offered < <(complete_words zanomi-pdf --)
    missing=$(comm -23 <(printf '%s\n' "${help_options[@]}") <(printf '%s\n' "${offered[@]}"))
    extra=$(comm -13 <(printf '%s\n' "${help_options[@]}") <(printf '%s\n' "${offered[@]}"))
    [[ -z $missing ]] || fail "--help lists options the completion does not offer: ${missing//$'\n'/ }"
    [[ -z $extra ]] || fail "the completion offers options --help does not list: ${extra//$'\n'/ }"
    # A prefix narrows the offer as it should.
    [[ $(complete_words zanomi-pdf --answ) == --answers-last ]] \
      || fail "'--answ' completes to '$(complete_words zanomi-pdf --answ)', expected --answers-last"
    ;;

  completion-choices)
    [[ -f /usr/share/bash-completion/bash_completion ]] \
      || { echo "FAIL: bash-completion is not installed (scripts/install-deps.sh --test)"; exit 1; }
    # The polygons by name, as the issue asks for them.
    polygons=$(complete_words zanomi-pdf --count 2 --polygon '' | tr '\n' ' ')
    [[ $polygons == "hexagon pentagon square triangle " ]] \
      || fail "--polygon completes to '$polygons'"
    [[ $(complete_words zanomi-pdf --polygon p) == pentagon ]] || fail "--polygon p does not complete to pentagon"
    # Every option that takes a value: the completion offers exactly the choices its
    # description names (nothing at all for a number or a text of the teacher's own).
    for option in "${help_options[@]}"; do
      [[ $(takes_value "$option") == yes ]] || continue
      want=$(choices_in "$(description_of "$option")")
      got=$(complete_words zanomi-pdf "$option" '')
      [[ $got == "$want" ]] \
        || fail "$option: --help names the choices '${want//$'\n'/ }', the completion offers '${got//$'\n'/ }'"
      echo "ok:   $option ${want:+→ ${want//$'\n'/ }}"
    done
    ;;

  manuals)
    for manual in "$manual_dir/man1/zanomi-pdf.1.gz" "$manual_dir/ja/man1/zanomi-pdf.1.gz"; do
      [[ -f $manual ]] || { fail "no manual $manual"; continue; }
      page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manual" 2>&1)
      mapfile -t described < <(grep -oE -- '(^|[^-a-z0-9])--[a-z0-9-]+' <<<"$page" | sed -E 's/^[^-]//' | sort -u)
      missing=$(comm -23 <(printf '%s\n' "${help_options[@]}") <(printf '%s\n' "${described[@]}"))
      extra=$(comm -13 <(printf '%s\n' "${help_options[@]}") <(printf '%s\n' "${described[@]}"))
      [[ -z $missing ]] || fail "$manual does not describe: ${missing//$'\n'/ }"
      [[ -z $extra ]] || fail "$manual names options the command does not have: ${extra//$'\n'/ }"
      for option in "${help_options[@]}"; do
        for choice in $(choices_in "$(description_of "$option")"); do
          grep -qw -- "$choice" <<<"$page" || fail "$manual does not name the choice $choice of $option"
        done
      done
      echo "ok:   $manual describes ${#described[@]} options"
    done
    ;;

  *)
    echo "unknown check '$check'"
    exit 2 ;;
esac

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "passed"
