// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Gives the shared precompiled header (testpch.h) a target to be built by.
