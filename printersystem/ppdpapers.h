// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the program reads of a printer's description (its PPD): the paper sizes it offers and
// the area it prints on each, as the client library's PPD reader gives them.
//
// That reader takes time that grows with the square of the number of paper sizes (a PPD of
// 20,000 sizes costs it seconds), so it is handed only the part of a description the program
// needs, cut out in one pass over the text: the A4 papers (by the name the print dialog knows
// them by, or by their size) with their printable areas and translated names, and the margins
// for sizes of the user's choosing; where it has no A4 at all, those margins widened on each
// side to the widest its papers keep. Every other paper, option and attribute is left out, so
// the reader's time stays bounded by the few A4 papers a description holds.

#include <QByteArray>
#include <QPageSize>
#include <QString>

namespace zanomi {

// The standard size a paper of a PPD stands for: by its PPD name ("A4", a turned sheet such
// as "A4Rotated" or "A4.Transverse" counted as the sheet itself), else, for a name of the
// printer's own, by its size in points when that is within a millimetre of one; Custom
// otherwise.
QPageSize::PageSizeId paperIdOf(const QString &key, QSize points);
QPageSize::PageSizeId paperIdOfName(const QString &key);

// The part of a PPD's text the program reads, itself a PPD; the text unchanged where it is no
// PPD (the reader then says so itself).
QByteArray a4PartOfPpd(const QByteArray &ppd);

} // namespace zanomi
