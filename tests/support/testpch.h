// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headers nearly every test of the pages reads, and with ZANOMI_TEST_WINDOWS every test
// of the windows: compiled once for each kind, ahead of the tests (tests/support/CMakeLists.txt),
// instead of once per test file.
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
#ifdef ZANOMI_TEST_WINDOWS
#include <QtWidgets>
#endif
