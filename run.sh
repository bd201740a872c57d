#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Zanomi and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANOMI_BUILD_TESTS=OFF -DZANOMI_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target zanomi
exec build/zanomi "$@"
