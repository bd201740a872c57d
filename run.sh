#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Zanomi and starts it. The build has a folder of its own,
# build-run/ (the "run" preset of CMakePresets.json), so that test.sh's build/ stays as it is.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset run >/dev/null
cmake --build --preset run
exec build-run/zanomi "$@"
