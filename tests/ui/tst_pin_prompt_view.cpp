/*
 * Runs the parental PIN prompt as a coroutine inside one root window that both language rows
 * share, sends it key clicks and reads its items back by object name. Each row opens the prompt
 * twice: the first goes through a short, a wrong and an accepted PIN, the second is left with
 * Escape. The prompt's answer lands in an optional that stays empty while the prompt is still
 * waiting.
 */
#include "l10n/AppLocalizations.h"
#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/ParentalPinDialog.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

// The parental PIN prompt in the application's root window, driven by the keyboard only: digits, Enter
// and Escape, in the left-to-right and the mirrored Arabic layout.
class TstPinPromptView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    // Declared after the data folder, so it is also destroyed before it.
    std::unique_ptr<RootWindow> harness;
    std::optional<bool> result;
    QCoro::Task<> running;

    // The coroutine keeps both pointers across its suspension, so the navigation service and the
    // optional must outlive the prompt.
    static QCoro::Task<> ask(NavigationService *nav, std::optional<bool> *out)
    {
        auto asking = ParentalPinDialog::checkParentalPin(QStringLiteral("Kids \"TV\""), *nav, Preferences::instance());
        *out = co_await std::move(asking);
    }

    void open()
    {
        // Emptied first, or the previous prompt's answer would satisfy the next wait for a value.
        result.reset();
        running = ask(harness->navigation(), &result);
        harness->settle();
    }
    // The topmost overlay that is still open (a closed one may still be fading out above the page).
    QQuickItem *openHost() const { return harness->openOverlayHost(); }
    // Searches only the topmost open overlay, afresh on each call; null when there is no overlay.
    QQuickItem *promptItem(const QString &name) const { return openHost() ? findItem(openHost(), name, true) : nullptr; }
    QQuickItem *field() const { return promptItem(QStringLiteral("pinField")); }
    // The placeholder keeps a missing field from passing for an empty one when the test expects
    // cleared text.
    QString fieldText(const char *property = "text") const { return field() ? field()->property(property).toString() : QStringLiteral("<none>"); }
    // The keys go to the window, so whatever has the focus receives them; only Latin-1 characters
    // survive the conversion.
    void type(const QString &keys)
    {
        for (const QChar c : keys)
            QTest::keyClick(harness->window(), c.toLatin1());
    }
    QString snackbarMessage() const { return harness->navigation()->snackbars()->message(); }

private Q_SLOTS:
    void initTestCase()
    {
        data = std::make_unique<TempDataDir>();
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        QVERIFY(harness->resize(QSize(1280, 720)));
    }
    void cleanupTestCase() { harness.reset(); }

    void keysDriveThePrompt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << QStringLiteral("en");
        QTest::newRow("arabic") << QStringLiteral("ar");
    }
    void keysDriveThePrompt()
    {
        QFETCH(QString, language);
        harness->setLanguage(language);
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Below"))));
        open();
        // Typing before the field has the focus would lose the digits.
        QTRY_VERIFY(field() && field()->hasActiveFocus());
        QCOMPARE(promptItem(QStringLiteral("pinItemName"))->property("text").toString(),
                 QStringLiteral("\"Kids \"TV\"\""));
        QCOMPARE(promptItem(QStringLiteral("pinTitle"))->property("text").toString(),
                 AppLocalizations::current().text(AppLocalizations::Key::channelLocked));

        // Cancel before Confirm in the reading order: mirrored in Arabic.
        const QRectF cancel = sceneRect(promptItem(QStringLiteral("pinCancel")));
        const QRectF confirm = sceneRect(promptItem(QStringLiteral("pinConfirm")));
        // In English both sides are true, in Arabic both are false, so one comparison covers the
        // two layouts.
        QCOMPARE(cancel.center().x() < confirm.center().x(), language != QLatin1String("ar"));

        type(QStringLiteral("735"));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTRY_COMPARE(snackbarMessage(), AppLocalizations::current().text(AppLocalizations::Key::enterFourDigitPin));
        QCOMPARE(fieldText(), QStringLiteral("735")); // a short entry stays
        QCOMPARE(fieldText("displayText"), QStringLiteral("•••"));
        harness->navigation()->snackbars()->closeCurrent();

        type(QStringLiteral("09")); // the field takes four characters: "7350"
        QCOMPARE(fieldText(), QStringLiteral("7350"));
        // Key_Enter is the keypad's key, Key_Return the main one; both must submit.
        QTest::keyClick(harness->window(), Qt::Key_Enter);
        QTRY_COMPARE(snackbarMessage(), AppLocalizations::current().text(AppLocalizations::Key::incorrectPin));
        QTRY_COMPARE(fieldText(), QString()); // a wrong PIN clears the field
        // A wrong PIN leaves the coroutine suspended, so the same prompt takes the next attempt.
        QVERIFY(!result.has_value());
        harness->navigation()->snackbars()->closeCurrent();

        type(QStringLiteral("7351"));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, true);
        // The first prompt must be gone before a second one is opened.
        QTRY_COMPARE(harness->navigation()->overlayCount(), 0);

        // Escape resolves false and leaves the page where it was.
        open();
        QTRY_VERIFY(field() && field()->hasActiveFocus());
        type(QStringLiteral("12"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, false);
        // Still one page deep: Escape closed the prompt without also going back from the page.
        QCOMPARE(harness->navigation()->depth(), 1);
        QCOMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("Below"));
    }
};

QTEST_MAIN(TstPinPromptView)
#include "tst_pin_prompt_view.moc"
