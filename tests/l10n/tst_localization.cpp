/*
 * Checks the four translation catalogues and the singleton that switches between them. The
 * catalogue tests read the tables directly, by key, by key name and through typed accessors, and
 * pin a choice of exact texts. The switching tests go through Localization::instance(), whose
 * language is state shared by the whole run, so it is put back to English before each test and
 * data row. The last two tests load a small QML object and watch its bindings follow a switch,
 * which needs the QML registration done in initTestCase.
 */
#include "l10n/AppLocalizations.h"
#include "l10n/Localization.h"

#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace qorvex;
using Key = AppLocalizations::Key;

// Lets QVariant carry a Key, which the "key" column of exactTexts needs for addColumn and QFETCH.
// The macro has to stand at global scope and before that use.
Q_DECLARE_METATYPE(AppLocalizations::Key)

namespace {

// The order matters: eachCatalogueHasItsLanguage compares the codes read from this array, in
// sequence, with supportedLanguages().
const AppLocalizations *catalogues[] = {&AppLocalizationsAr::instance(), &AppLocalizationsEn::instance(),
                                        &AppLocalizationsEs::instance(), &AppLocalizationsFr::instance()};

// Reads texts in both forms QML allows, as a member (texts.changeYourLanguage) and by a string in
// brackets (texts["errorTitle"]). The tests read the results back by these property names, so a
// renamed property would read as an invalid QVariant there.
const char *bindingQml = "import QtQml\n"
                         "import Qorvex\n"
                         "QtObject {\n"
                         "    property string title: L10n.texts.changeYourLanguage\n"
                         "    property string error: L10n.texts[\"errorTitle\"]\n"
                         "    property bool rtl: L10n.rtl\n"
                         "    property string language: L10n.language\n"
                         "}\n";

// Returns null when the text does not compile or cannot be instantiated. The object still depends
// on the engine, so callers declare the engine first and let reverse destruction order delete the
// object before it.
std::unique_ptr<QObject> createFromQml(QQmlEngine &engine, const char *qml)
{
    QQmlComponent component(&engine);
    // The URL only names the source in messages and serves as the base for relative references;
    // the content is the text passed in, and no Binding.qml is opened.
    component.setData(qml, QUrl::fromLocalFile(QStringLiteral("Binding.qml")));
    std::unique_ptr<QObject> object(component.create());
    // The callers only check for null, so the reason for a failure would be lost if it were not
    // printed here.
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

} // namespace

class TstLocalization : public QObject
{
    Q_OBJECT

    // Made once the test run has begun: QtTest's own message handler, installed then, passes nothing on.
    std::unique_ptr<test::ViewWarningGuard> warnings;

private Q_SLOTS:
    void initTestCase()
    {
        warnings = std::make_unique<test::ViewWarningGuard>();
        // Has to run before a test compiles bindingQml, which imports Qorvex and uses L10n.
        Localization::registerQml();
    }

    // Ends the guard while the test run is still going; left to the member's destructor, it would
    // last until after the run.
    void cleanupTestCase() { warnings.reset(); }
    // The singleton keeps its language from one test to the next, and several tests end in Arabic
    // or Spanish. Tests that count signals rely on starting from English.
    void init() { Localization::instance()->setLanguage(QStringLiteral("en")); }

    void catalogueHoldsEveryKeyInEveryLanguage()
    {
        // A fixed number on purpose of the check: adding or removing a key fails here until the 73
        // is changed too.
        QCOMPARE(AppLocalizations::keyCount, 73);
        const QList<Key> keys = AppLocalizations::allKeys();
        QCOMPARE(keys.size(), AppLocalizations::keyCount);
        QSet<QString> names;
        for (const Key key : keys) {
            const QString name = AppLocalizations::keyName(key);
            QVERIFY2(!name.isEmpty(), qPrintable(QString::number(int(key))));
            names.insert(name);
            // The name has to lead back to the same key, so a name that resolves to another key
            // fails even though it is not empty.
            QCOMPARE(AppLocalizations::keyFromName(name), std::optional<Key>(key));
            for (const AppLocalizations *catalogue : catalogues) {
                // Trimmed first, so a text made only of spaces counts as missing.
                QVERIFY2(!catalogue->text(key).trimmed().isEmpty(),
                         qPrintable(catalogue->languageCode() + QLatin1Char(' ') + name));
            }
        }
        // The set drops duplicates: two keys with one name would leave 72 names for 73 keys.
        QCOMPARE(names.size(), AppLocalizations::keyCount);
    }

    void eachCatalogueHasItsLanguage()
    {
        QStringList codes;
        for (const AppLocalizations *catalogue : catalogues)
            codes.append(catalogue->languageCode());
        // Compares order as well as content, so a new language has to take the same place in both
        // lists.
        QCOMPARE(codes, AppLocalizations::supportedLanguages());
        QCOMPARE(AppLocalizationsAr::instance().isRightToLeft(), true);
        QCOMPARE(AppLocalizationsFr::instance().isRightToLeft(), false);
    }

    void forLanguage_data()
    {
        // The rows stream plain string literals, which QTest stores as QString; the column type
        // has to be QString to match.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("supported");
        QTest::newRow("fr") << "fr" << "fr" << true;
        // Only the part before the first "_" or "-" decides, in any letter case: "en_US.UTF-8"
        // gives "en".
        QTest::newRow("fr_CA") << "fr_CA" << "fr" << true;
        QTest::newRow("fr-CA") << "fr-CA" << "fr" << true;
        QTest::newRow("EN") << "EN" << "en" << true;
        QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << "en" << true;
        QTest::newRow("es_MX") << "es_MX" << "es" << true;
        QTest::newRow("ar_SA") << "ar_SA" << "ar" << true;
        // Unsupported codes fall back to Arabic. "de_FR" shows that the region is not tried as a
        // language, "english" that a matching beginning is not enough, and "_fr" that an empty
        // language part is not skipped.
        QTest::newRow("de") << "de" << "ar" << false;
        QTest::newRow("de_FR") << "de_FR" << "ar" << false;
        QTest::newRow("empty") << "" << "ar" << false;
        QTest::newRow("english") << "english" << "ar" << false;
        QTest::newRow("_fr") << "_fr" << "ar" << false;
    }
    void forLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizations::forLanguage(code).languageCode(), language);
        // Tells a real match from the fallback: "ar_SA" and "de" both give the Arabic catalogue,
        // but only the first is supported.
        QCOMPARE(AppLocalizations::isSupported(code), supported);
    }

    void exactTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ar changeYourLanguage") << "ar" << Key::changeYourLanguage << QStringLiteral("تغيير لغتك");
        QTest::newRow("ar deleteProfileQuestion")
            << "ar" << Key::deleteProfileQuestion << QStringLiteral("هل أنت متأكد أنك تريد حذف هذا الملف الشخصي؟");
        QTest::newRow("ar m3uServerError")
            << "ar" << Key::m3uServerError << QStringLiteral("❌ خطأ في سيرفر M3U: السيرفر غير متاح أو الرابط غير صالح");
        QTest::newRow("ar selectAFile") << "ar" << Key::selectAFile << QStringLiteral("اختر ملفًا");
        QTest::newRow("ar keyNoLongerValid")
            << "ar" << Key::keyNoLongerValid << QStringLiteral("فشل المصادقة: المفتاح لم يعد صالحًا.");
        QTest::newRow("en liveTvLabel") << "en" << Key::liveTvLabel << QStringLiteral("Live TV's");
        QTest::newRow("en okButton") << "en" << Key::okButton << QStringLiteral("Ok");
        QTest::newRow("en channelProtectedEnterPin")
            << "en" << Key::channelProtectedEnterPin
            << QStringLiteral("This channel is protected with a password. Enter PIN to continue.");
        QTest::newRow("es xtreamCodesTab") << "es" << Key::xtreamCodesTab << QStringLiteral("CÓDIGOS XTREAM");
        QTest::newRow("es linkInvalid") << "es" << Key::linkInvalid << QStringLiteral("❌ ¡El enlace no es válido!");
        QTest::newRow("es deleteProfileQuestion")
            << "es" << Key::deleteProfileQuestion << QStringLiteral("¿Estás seguro de que quieres eliminar este perfil?");
        QTest::newRow("es enterFourDigitPin")
            << "es" << Key::enterFourDigitPin << QStringLiteral("Por favor ingresa un PIN de 4 dígitos");
        QTest::newRow("es moviesLabel") << "es" << Key::moviesLabel << QStringLiteral("Películas");
        QTest::newRow("fr deleteProfileQuestion")
            << "fr" << Key::deleteProfileQuestion << QStringLiteral("Êtes-vous sûr de vouloir supprimer ce profil ?");
        QTest::newRow("fr failedToOptimizePlaylist")
            << "fr" << Key::failedToOptimizePlaylist << QStringLiteral("Échec de l'optimisation de la liste");
        QTest::newRow("fr channelLocked") << "fr" << Key::channelLocked << QStringLiteral("Chaîne bloquée");
        QTest::newRow("fr keyNoLongerValid")
            << "fr" << Key::keyNoLongerValid << QStringLiteral("Authentification échouée: La clé n'est plus valide.");
        // The expected French text is the English wording, so translating it in the catalogue
        // means changing this row as well.
        QTest::newRow("fr parentalControlItem") << "fr" << Key::parentalControlItem << QStringLiteral("Parental Control");
        QTest::newRow("fr notificationsItem") << "fr" << Key::notificationsItem << QStringLiteral("Notifications");
        QTest::newRow("es notificationsItem") << "es" << Key::notificationsItem << QStringLiteral("Notificaciones");
    }
    void exactTexts()
    {
        QFETCH(QString, language);
        QFETCH(Key, key);
        QFETCH(QString, expected);
        const AppLocalizations &catalogue = AppLocalizations::forLanguage(language);
        QCOMPARE(catalogue.text(key), expected);
        // Goes through the overload that takes a name, which must find the same text as the enum
        // key above.
        QCOMPARE(catalogue.text(AppLocalizations::keyName(key)), expected);
    }

    // Texts that the catalogue shares between keys or between languages.
    void sharedTexts()
    {
        const AppLocalizations &ar = AppLocalizationsAr::instance();
        const AppLocalizations &en = AppLocalizationsEn::instance();
        const AppLocalizations &es = AppLocalizationsEs::instance();
        const AppLocalizations &fr = AppLocalizationsFr::instance();
        QCOMPARE(ar.wrongTitle(), ar.errorTitle());
        QVERIFY(en.wrongTitle() != en.errorTitle());
        // English is not in this list, so the test says nothing about whether its two labels
        // agree.
        for (const AppLocalizations *c : {&ar, &es, &fr})
            QCOMPARE(c->checkingLabel(), c->verifyingLabel());
        QCOMPARE(es.errorTitle(), en.errorTitle());
        QCOMPARE(es.legalItem(), en.legalItem());
        for (const AppLocalizations *c : catalogues) {
            QCOMPARE(c->pinHint(), QStringLiteral("••••"));
            QCOMPARE(c->serverUrlHint(), en.serverUrlHint());
            // The space after the mark is part of the check, so a text with the mark glued to its
            // first word fails.
            QVERIFY2(c->m3uServerError().startsWith(QStringLiteral("❌ ")), qPrintable(c->languageCode()));
            QVERIFY2(c->linkInvalid().startsWith(QStringLiteral("❌ ")), qPrintable(c->languageCode()));
        }
        QVERIFY(en.serverUrlHint().startsWith(QStringLiteral("http")));
        QVERIFY(en.serverUrlHint().endsWith(QStringLiteral(":port")));
    }

    void typedAccessorsReadTheirOwnKey()
    {
        const AppLocalizations &fr = AppLocalizationsFr::instance();
        QCOMPARE(fr.pleaseFillAllFields(), QStringLiteral("Veuillez remplir tous les champs"));
        // An accessor tied to another key would still return a real text, and the catalogue test
        // would not notice because it only uses text(key). Hence the literal above and the lookup
        // here.
        QCOMPARE(fr.pleaseFillAllFields(), fr.text(Key::pleaseFillAllFields));
        QCOMPARE(fr.demoCategory3(), QStringLiteral("Catégorie démo 3"));
        QCOMPARE(fr.pinHint(), fr.text(QStringLiteral("pinHint")));
    }

    void unknownKeyIsLoggedAndEmpty()
    {
        // Has to exist before the lookups, since the messages it is asked for are written during
        // them.
        test::LogCapture log;
        QCOMPARE(AppLocalizationsEn::instance().text(QStringLiteral("noSuchKey")), QString());
        // Differs from a real key only in its capital P: key names are case-sensitive, unlike
        // language codes.
        QCOMPARE(Localization::instance()->text(QStringLiteral("PleaseFillAllFields")), QString());
        QVERIFY2(log.contains(QStringLiteral("\"noSuchKey\"")), qPrintable(log.joined()));
        QVERIFY2(log.contains(QStringLiteral("\"PleaseFillAllFields\"")), qPrintable(log.joined()));
    }

    void switchingLanguageNotifiesOnce()
    {
        Localization *l10n = Localization::instance();
        QCOMPARE(l10n->language(), QStringLiteral("en"));
        QSignalSpy spy(l10n, &Localization::languageChanged);
        QString textSeenBySignal;
        // Reads a text from inside the signal, to show that the texts are already replaced when
        // listeners are called. With the opposite order this would still see "Settings" in the old
        // language.
        const auto connection = connect(l10n, &Localization::languageChanged, this, [&] {
            textSeenBySignal = l10n->texts()->value(QStringLiteral("settingsTitle")).toString();
        });

        l10n->setLanguage(QStringLiteral("fr_CA"));
        QCOMPARE(spy.count(), 1);
        // The signal carries the language that was chosen, "fr", not the "fr_CA" that was asked
        // for.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("fr"));
        QCOMPARE(l10n->language(), QStringLiteral("fr"));
        QCOMPARE(l10n->isRightToLeft(), false);
        QCOMPARE(textSeenBySignal, QStringLiteral("Paramètres"));
        QCOMPARE(l10n->text(QStringLiteral("settingsTitle")), QStringLiteral("Paramètres"));
        QCOMPARE(l10n->catalogue().settingsTitle(), QStringLiteral("Paramètres"));
        QCOMPARE(AppLocalizations::current().settingsTitle(), QStringLiteral("Paramètres"));

        l10n->setLanguage(QStringLiteral("FR"));
        // "FR" resolves to the language already in use, so the count stays at 1; the switch to
        // Arabic below makes it 2.
        QCOMPARE(spy.count(), 1);

        l10n->setLanguage(QStringLiteral("ar"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(l10n->isRightToLeft(), true);
        QCOMPARE(textSeenBySignal, QStringLiteral("الإعدادات"));
        QCOMPARE(AppLocalizations::current().languageCode(), QStringLiteral("ar"));
        // The lambda holds references to locals of this function, while the singleton and the test
        // object live on.
        disconnect(connection);
    }

    void everyTextFollowsTheSwitch()
    {
        Localization *l10n = Localization::instance();
        for (const AppLocalizations *catalogue : catalogues) {
            l10n->setLanguage(catalogue->languageCode());
            // The count catches entries that are left over or added under an unknown name, which
            // the lookups below would never ask for.
            QCOMPARE(l10n->texts()->count(), AppLocalizations::keyCount);
            for (const Key key : AppLocalizations::allKeys()) {
                const QString name = AppLocalizations::keyName(key);
                QCOMPARE(l10n->texts()->value(name).toString(), catalogue->text(key));
            }
        }
    }

    void unsupportedLanguageFallsBackToArabic()
    {
        test::LogCapture log;
        QSignalSpy spy(Localization::instance(), &Localization::languageChanged);
        Localization::instance()->setLanguage(QStringLiteral("de"));
        // The test starts in English, so falling back to Arabic is a real change and is announced
        // once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Localization::instance()->language(), QStringLiteral("ar"));
        QCOMPARE(Localization::instance()->catalogue().cancelButton(), QStringLiteral("إلغاء"));
        QVERIFY2(log.contains(QStringLiteral("\"de\"")), qPrintable(log.joined()));
    }

    void qmlBindingsRetranslate()
    {
        // Declared before the object, so that it is destroyed after it.
        QQmlEngine engine;
        std::unique_ptr<QObject> object = createFromQml(engine, bindingQml);
        QVERIFY(object);
        QCOMPARE(object->property("title").toString(), QStringLiteral("Change Your Language"));
        QCOMPARE(object->property("error").toString(), QStringLiteral("Error"));
        QCOMPARE(object->property("rtl").toBool(), false);

        Localization::instance()->setLanguage(QStringLiteral("ar"));
        // The same object is read again without running the event loop, so the bindings have to be
        // updated by the time setLanguage returns.
        QCOMPARE(object->property("title").toString(), QStringLiteral("تغيير لغتك"));
        QCOMPARE(object->property("error").toString(), QStringLiteral("خطأ"));
        QCOMPARE(object->property("rtl").toBool(), true);
        QCOMPARE(object->property("language").toString(), QStringLiteral("ar"));

        Localization::instance()->setLanguage(QStringLiteral("es"));
        QCOMPARE(object->property("title").toString(), QStringLiteral("Cambiar tu idioma"));
        QCOMPARE(object->property("rtl").toBool(), false);
    }

    // The singleton outlives engines and can serve two at once (a test engine beside the window's).
    void singletonServesSeveralEngines()
    {
        // The first round destroys both engines. If one of them had taken ownership of the
        // singleton, the second round would work with a deleted object.
        for (int round = 0; round < 2; ++round) {
            QQmlEngine first;
            QQmlEngine second;
            std::unique_ptr<QObject> a = createFromQml(first, bindingQml);
            std::unique_ptr<QObject> b = createFromQml(second, bindingQml);
            QVERIFY(a);
            QVERIFY(b);
            Localization::instance()->setLanguage(QStringLiteral("fr"));
            QCOMPARE(a->property("title").toString(), QStringLiteral("Changer votre langue"));
            QCOMPARE(b->property("title").toString(), QStringLiteral("Changer votre langue"));
            // Puts English back so that the switch to French in the next round is again a change
            // the new bindings must follow.
            Localization::instance()->setLanguage(QStringLiteral("en"));
        }
        // By now the four engines are gone, and the singleton still has to answer.
        QCOMPARE(Localization::instance()->language(), QStringLiteral("en"));
        QCOMPARE(Localization::instance()->texts()->value(QStringLiteral("okButton")).toString(), QStringLiteral("Ok"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstLocalization)
#include "tst_localization.moc"
