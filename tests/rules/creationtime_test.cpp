// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PDF's creation date asked for from outside (SOURCE_DATE_EPOCH): only a whole number of
// seconds the PDF date can hold is taken, and anything else is refused naming the value.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include <QString>

#include "rules/creationtime.h"
#include "rules/usererror.h"

namespace zanomi {
namespace {

TEST(CreationTimeFrom, TakesWholeSecondsThePdfDateHolds)
{
    EXPECT_EQ(creationTimeFrom(""), std::nullopt) << "empty stands for unset";
    EXPECT_EQ(creationTimeFrom("0"), 0);
    EXPECT_EQ(creationTimeFrom("1700000000"), 1700000000);
    EXPECT_EQ(creationTimeFrom("0001700000000"), 1700000000);
    EXPECT_EQ(creationTimeFrom("253402300799"), kLatestCreationTime);

    for (const char *value : {"253402300800", "99999999999999999999999", "-1", "+1", " 1", "1 ", "1.5",
                              "1e9", "0x10", "abc", "１２"}) {
        SCOPED_TRACE(value);
        try {
            (void)creationTimeFrom(value);
            ADD_FAILURE() << "taken";
        } catch (const UserError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("環境変数 SOURCE_DATE_EPOCH の値「%1」は日時として使えません。"
                                     "1970年1月1日 0時（UTC）からの秒数を、0 から 253402300799 までの整数で指定してください")
                          .arg(QString::fromUtf8(value)));
        }
    }
}

} // namespace
} // namespace zanomi
