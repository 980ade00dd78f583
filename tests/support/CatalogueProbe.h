#pragma once

#include "models/CatalogueRecord.h"

#include <QString>
#include <QStringList>

namespace qorvex::test {

// A file of the catalogue fixtures (tests/fixtures/catalogue).
inline QString catalogueFixture(const QString &name)
{
    return qEnvironmentVariable("QORVEX_SOURCE_DIR") + QStringLiteral("/tests/fixtures/catalogue/") + name;
}

// The names of records, in their order.
inline QStringList names(const StreamRecords &records)
{
    QStringList out;
    for (const StreamRecord &r : records)
        out.append(r.name());
    return out;
}

// The ids of categories as text, in their order.
inline QStringList ids(const CategoryRecords &categories)
{
    QStringList out;
    for (const CategoryRecord &c : categories)
        out.append(c.idText());
    return out;
}

} // namespace qorvex::test
