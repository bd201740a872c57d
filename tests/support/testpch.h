// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headers nearly every test of the windows, the pages and printing reads: compiled once,
// ahead of the tests (see tests/CMakeLists.txt), instead of once per test file.
//
// Only headers whose meaning does not change with a test's own definitions belong here; the
// toolkit's test library, for one, reads QTEST_QPA_MOUSE_HANDLING and the test's folders, so
// each test includes it itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtPrintSupport>
