#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages Zanomi needs to build, run and test, and nothing else.
# Idempotent: packages already present are left alone and apt is not touched at all when
# nothing is missing. Works as root, or through sudo for a normal user.
set -euo pipefail

build_packages=(
  cmake ninja-build clang lld pkg-config libfontconfig-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcups2-dev
  scdoc
)
run_packages=(
  libqt6widgets6 qt6-qpa-plugins
  fonts-ipafont-gothic fontconfig
  qt6-translations-l10n
)
test_packages=(
  libgtest-dev libbenchmark-dev
  libpoppler-qt6-dev poppler-utils
  cups-daemon cups-client
  xvfb xauth x11-utils libxcb1-dev xdotool
  fonts-dejavu-core
  dpkg-dev binutils file desktop-file-utils appstream
  libclang-rt-14-dev
  lintian man-db bash-completion reuse shellcheck
  locales
  dbus fcitx5 fcitx5-frontend-qt6 fcitx5-anthy
  at-spi2-core python3 python3-pyatspi
)

want=("${build_packages[@]}" "${run_packages[@]}")
if [[ "${1:-}" == "--test" ]]; then
  want+=("${test_packages[@]}")
fi

missing=()
for package in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if ((EUID != 0)); then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
