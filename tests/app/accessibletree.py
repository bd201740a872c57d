#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What a screen reader finds in a running program, read through AT-SPI as Orca reads it: one
# line per object of the application's tree, "role<TAB>name<TAB>labels", the labels being the
# names of the objects it is labelled by, joined with "/". Usage: accessibletree.py <name>.
# Prints nothing (and exits 1) while no application of that name is registered.
import sys

import pyatspi


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return "/".join(names)


def dump(node, out):
    out.append(f"{node.getRoleName()}\t{node.name}\t{labels_of(node)}")
    for child in node:
        if child is not None:
            dump(child, out)


def main():
    wanted = sys.argv[1].lower()
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name.lower() == wanted:
            lines = []
            dump(application, lines)
            print("\n".join(lines))
            return 0
    return 1


sys.exit(main())
