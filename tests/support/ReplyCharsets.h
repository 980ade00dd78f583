#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

namespace qorvex::test {

// Replies whose names are written in UTF-8 or ISO-8859-1, with or without a charset in their
// Content-Type, as panels and the gateway send them. Columns: contentType (empty: no header),
// latin1 (the body written as ISO-8859-1 bytes, else UTF-8), sent (the name in the body) and read
// (the name as it must come out).
inline void addReplyCharsetRows()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("read");

    const QString arabic = QStringLiteral(u"قنوات رياضية");
    const QString accents = QStringLiteral(u"Télé Café Größe");
    QTest::newRow("json, no charset, utf-8 arabic") << QByteArray("application/json") << false << arabic << arabic;
    QTest::newRow("json, no charset, latin-1 accents") << QByteArray("application/json") << true << accents << accents;
    QTest::newRow("html, no charset, utf-8 arabic") << QByteArray("text/html") << false << arabic << arabic;
    QTest::newRow("html, no charset, latin-1 accents") << QByteArray("text/html") << true << accents << accents;
    QTest::newRow("no content type, utf-8 arabic") << QByteArray() << false << arabic << arabic;
    QTest::newRow("no content type, latin-1 accents") << QByteArray() << true << accents << accents;
    QTest::newRow("html, declared utf-8, arabic") << QByteArray("text/html; charset=UTF-8") << false << arabic << arabic;
    QTest::newRow("html, declared iso-8859-1, accents")
        << QByteArray("text/html; charset=ISO-8859-1") << true << accents << accents;
    QTest::newRow("json, declared windows-1252, accents")
        << QByteArray("application/json; charset=windows-1252") << true << accents << accents;
    // A declared charset is believed: bytes it does not read show as replacement characters, and the
    // reply still loads.
    QTest::newRow("json, declared utf-8, latin-1 bytes")
        << QByteArray("application/json; charset=utf-8") << true << accents << QStringLiteral(u"T\uFFFDl\uFFFD Caf\uFFFD Gr\uFFFD\uFFFDe");
}

// The bytes of a reply's text as the row writes them.
inline QByteArray replyBytes(const QString &text, bool latin1)
{
    return latin1 ? text.toLatin1() : text.toUtf8();
}

} // namespace qorvex::test
