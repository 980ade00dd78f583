/*
 * Checks the stored settings and the folder paths of the application against real files in a
 * temporary data folder. Values are written through one Preferences object and read back through
 * another on the same file, so a passing test shows that they went through the disk and not
 * through the memory of one object. Stored values keep their type: asking for a value as another
 * type gives no value. The other tests cover broken file content, and the shared instance, which
 * has to be reset before it takes up a changed folder.
 */
#include "platform/AppPaths.h"
#include "platform/Preferences.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtTest>

using namespace qorvex;

class TstPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedValuesRoundTripAndSurviveARestart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << "selected_language" << QVariant(QStringLiteral("ar"));
        QTest::newRow("arabic json text") << "local_profiles"
                                          << QVariant(QStringLiteral("[{\"name\":\"قائمتي\",\"url\":\"http://h/a b?x=1&y=2\"}]"));
        QTest::newRow("text with newlines and semicolons") << "k" << QVariant(QStringLiteral("a;b\nc=d, e"));
        // An empty text is a stored value, not a missing one: the test wants contains() to be true
        // and getString() to hold an empty string for it.
        QTest::newRow("empty text") << "empty" << QVariant(QString());
        QTest::newRow("key with url and bars")
            << "favorites_channels_http://h:8080|user|digest|id" << QVariant(QStringLiteral("v"));
        QTest::newRow("bool true") << "first_launch_registered" << QVariant(true);
        QTest::newRow("bool false") << "has_seen_language_page" << QVariant(false);
        QTest::newRow("list") << "notifications" << QVariant(QStringList{QStringLiteral("a, b"), QStringLiteral("{\"x\":1}")});
        QTest::newRow("list of one") << "one" << QVariant(QStringList{QStringLiteral("only")});
        // As with the empty text, an empty list must come back as a list with no entries and not
        // as an absent value.
        QTest::newRow("empty list") << "none" << QVariant(QStringList{});
    }

    void typedValuesRoundTripAndSurviveARestart()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        test::TempDataDir data;
        const QString file = AppPaths::preferencesFile();
        {
            // This object lives in a block of its own, so it is destroyed before the file is
            // opened again, as at the end of a run of the application.
            Preferences prefs(file);
            bool ok = false;
            // The type inside the QVariant picks the setter. Text is the last branch, so a row of
            // a new type would be stored as its toString() unless it gets a branch here and in the
            // checks below.
            if (value.typeId() == QMetaType::Bool)
                ok = prefs.setBool(key, value.toBool());
            else if (value.typeId() == QMetaType::QStringList)
                ok = prefs.setStringList(key, value.toStringList());
            else
                ok = prefs.setString(key, value.toString());
            QVERIFY(ok);
        }
        Preferences reopened(file);
        QVERIFY(reopened.contains(key));
        QVERIFY(reopened.keys().contains(key));
        if (value.typeId() == QMetaType::Bool) {
            QCOMPARE(reopened.getBool(key), std::optional<bool>(value.toBool()));
            // A stored bool read as text is absent; it is not turned into "true" or "false".
            QVERIFY(!reopened.getString(key));
        } else if (value.typeId() == QMetaType::QStringList) {
            QCOMPARE(reopened.getStringList(key), std::optional<QStringList>(value.toStringList()));
            QVERIFY(!reopened.getBool(key));
        } else {
            QCOMPARE(reopened.getString(key), std::optional<QString>(value.toString()));
            QVERIFY(!reopened.getStringList(key));
        }
    }

    void writingAnotherTypeReplacesTheValue()
    {
        test::TempDataDir data;
        Preferences prefs(AppPaths::preferencesFile());
        // The text "true" looks like a bool, so this shows that the kind of the value is stored
        // and not guessed from its characters.
        prefs.setString(QStringLiteral("k"), QStringLiteral("true"));
        QVERIFY(!prefs.getBool(QStringLiteral("k")));
        prefs.setBool(QStringLiteral("k"), true);
        QVERIFY(!prefs.getString(QStringLiteral("k")));
        QCOMPARE(prefs.getBool(QStringLiteral("k")), std::optional<bool>(true));
        QVERIFY(prefs.remove(QStringLiteral("k")));
        QVERIFY(!prefs.contains(QStringLiteral("k")));
        // With the key removed, stringOr() has nothing to return but its second argument.
        QCOMPARE(prefs.stringOr(QStringLiteral("k"), QStringLiteral("en")), QStringLiteral("en"));
    }

    void aFileThatIsNotValidStartsEmptyWithoutACrash()
    {
        test::TempDataDir data;
        const QString file = AppPaths::preferencesFile();
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xff\xfe[[[broken\x00\x01 = = =\n[text]\nnot-a-pair\n", 40));
        f.close();
        test::LogCapture log;
        Preferences prefs(file);
        QVERIFY(!prefs.getString(QStringLiteral("selected_language")));
        QVERIFY(!prefs.getBool(QStringLiteral("first_launch_registered")));
        // A stored list whose text is not a JSON list reads as absent, with a line.
        QFile g(file);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("[list]\nnotifications=not json\n");
        g.close();
        Preferences again(file);
        QVERIFY(!again.getStringList(QStringLiteral("notifications")));
        QVERIFY(log.contains(QStringLiteral("Stored list is not readable")));
        // Writes still work and replace the broken content.
        QVERIFY(again.setString(QStringLiteral("selected_language"), QStringLiteral("fr")));
        // A third object reads the file, so the write is known to have reached the disk and not
        // only the object `again`.
        QCOMPARE(Preferences(file).getString(QStringLiteral("selected_language")), std::optional<QString>(QStringLiteral("fr")));
    }

    void dataFolderOverrideMovesEveryPath()
    {
        test::TempDataDir data;
        QVERIFY(AppPaths::preferencesFile().startsWith(data.path()));
        QVERIFY(AppPaths::documentsDir().startsWith(data.path()));
        QVERIFY(AppPaths::appDataDir().startsWith(data.path()));
        QVERIFY(QFileInfo(AppPaths::documentsDir()).isDir());
        // The shared instance may have been made by earlier code with another folder. Resetting it
        // makes instance() build one for the temporary folder, and the second reset keeps that one
        // from outliving this test.
        Preferences::resetInstance();
        QCOMPARE(Preferences::instance().filePath(), AppPaths::preferencesFile());
        Preferences::resetInstance();
    }
};

QTEST_GUILESS_MAIN(TstPreferences)
#include "tst_preferences.moc"
