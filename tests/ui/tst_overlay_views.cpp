#include "app/ApplicationRoot.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "screens/plans/UpgradeScreen.h"
#include "screens/profiles/Profiles.h"
#include "services/ProfileStore.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// A page whose view reports the keys and clicks it gets.
class KeyProbePage : public Page
{
    Q_OBJECT
public:
    explicit KeyProbePage(QString kind = QStringLiteral("KeyProbe"))
        : kind(std::move(kind))
    {
    }
    QString pageKind() const override { return kind; }
    QUrl viewSource() const override { return QUrl(QStringLiteral("qrc:/qorvex/test/KeyProbeView.qml")); }
    Q_INVOKABLE void keyPressed(int key) { keys.append(key); }
    Q_INVOKABLE void clicked() { ++clicks; }

    QString kind;
    QList<int> keys;
    int clicks = 0;
};

QPoint centreOf(const QQuickItem *item)
{
    return sceneRect(item).center().toPoint();
}

} // namespace

// Dialogs, bottom sheets and snackbars in the application's root window: each closes by its own button
// or by Escape and hands the keyboard back to the page beneath, whose keys and the window's back action
// work as before; at the root, Escape asks before the application quits.
class TstOverlayViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    int quits = 0;

    NavigationService *nav() const { return harness->navigation(); }
    QQuickWindow *window() const { return harness->window(); }

    // Two pages, the key probe on top, its probe item holding the focus.
    KeyProbePage *twoPages()
    {
        if (!harness->show(new KeyProbePage(QStringLiteral("Below"))))
            return nullptr;
        auto *page = new KeyProbePage;
        if (!harness->push(page))
            return nullptr;
        return page;
    }

    // The topmost overlay that is still open (a closed one may be fading out above it).
    QQuickItem *openHost() const { return harness->openOverlayHost(); }
    QQuickItem *overlayItem(const QString &name) const { return findItem(openHost(), name, true); }

private Q_SLOTS:
    void initTestCase()
    {
        data = std::make_unique<TempDataDir>();
        HostWindow::setQuitHandler([this] { ++quits; });
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        QVERIFY(harness->resize(QSize(1280, 720)));
    }

    void cleanupTestCase()
    {
        harness.reset();
        HostWindow::setQuitHandler({});
    }

    void keysComeBackAfterAnOverlay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("byEscape");
        for (const char *kind : {"dialog", "sheet", "snackbar"}) {
            QTest::addRow("%s by its button", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s by Escape", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void keysComeBackAfterAnOverlay()
    {
        QFETCH(QString, kind);
        QFETCH(bool, byEscape);
        KeyProbePage *page = twoPages();
        QVERIFY(page);
        QQuickItem *probe = harness->item(QStringLiteral("keyProbe"));
        QVERIFY(probe);
        QTRY_VERIFY(probe->hasActiveFocus());

        QPointer<Overlay> overlay;
        QString button;
        if (kind == QLatin1String("dialog")) {
            overlay = new ConfirmDialog(QStringLiteral("Delete?"), QStringLiteral("m"), QStringLiteral("No"), QStringLiteral("Yes"));
            button = QStringLiteral("confirmButton");
        } else if (kind == QLatin1String("sheet")) {
            overlay = new Overlay(QUrl(QStringLiteral("qrc:/qorvex/test/ProbeSheetView.qml")), Overlay::Kind::BottomSheet);
            button = QStringLiteral("sheetChoice");
        } else {
            button = QStringLiteral("snackbar");
        }
        if (overlay)
            nav()->openOverlay(overlay);
        else
            nav()->showSnackbar({QStringLiteral("Error"), QStringLiteral("m"), SnackbarRequest::errorColor(), 60000, true});
        harness->settle();
        QQuickItem *target = overlay ? overlayItem(button) : harness->windowItem(button, true);
        QVERIFY(target);
        if (overlay)
            QVERIFY(!probe->hasActiveFocus());

        if (byEscape) {
            QTest::keyClick(window(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(target));
        }
        if (overlay) {
            QTRY_VERIFY(!overlay || overlay->isClosed());
            if (!byEscape && overlay)
                QCOMPARE(overlay->result(), kind == QLatin1String("dialog") ? QVariant(true) : QVariant(QStringLiteral("audio-2")));
        }
        QCOMPARE(nav()->overlayCount(), 0);
        QVERIFY(!nav()->snackbars()->showing());
        QCOMPARE(nav()->depth(), 2);
        QCOMPARE(nav()->currentPage(), page);

        // The page's own keys reach it again, and Escape goes back a page.
        QTRY_VERIFY(probe->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Right);
        QTest::keyClick(window(), Qt::Key_Down);
        QCOMPARE(page->keys, (QList<int>{Qt::Key_Right, Qt::Key_Down}));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(nav()->depth(), 1);
        QCOMPARE(nav()->currentPage()->pageKind(), QStringLiteral("Below"));
        harness->settle();
        auto *below = qobject_cast<KeyProbePage *>(nav()->currentPage());
        QTest::keyClick(window(), Qt::Key_Left);
        QCOMPARE(below->keys, QList<int>{Qt::Key_Left});
    }

    // A profiles screen over another page: after its delete question is answered, Escape goes back.
    void escapeGoesBackAfterTheDeleteQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancel") << "cancelButton";
        QTest::newRow("confirm") << "confirmButton";
    }

    void escapeGoesBackAfterTheDeleteQuestion()
    {
        QFETCH(QString, answer);
        ProfileStore store;
        store.saveProfileLocally("Family", "http://127.0.0.1:1/list.m3u", "", "", "m3u_a", "m3u_without_credentials");
        QVERIFY(harness->show(new KeyProbePage(QStringLiteral("Below"))));
        auto *profiles = new Profiles;
        QVERIFY(harness->push(profiles));
        profiles->_showDeleteConfirmation(1);
        harness->settle();
        QQuickItem *button = overlayItem(answer);
        QVERIFY(button);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(button));
        QTRY_COMPARE(nav()->overlayCount(), 0);
        harness->settle();
        QCOMPARE(nav()->currentPage(), profiles);
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(nav()->depth(), 1);
        QCOMPARE(nav()->currentPage()->pageKind(), QStringLiteral("Below"));
    }

    // A snackbar over a dialog: the window's back action, by Escape or by the mouse's Back button (over
    // the dialog, over its backdrop, over the page), closes the snackbar first, then the dialog, then
    // the page.
    void windowBackKeepsTheOrder_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Escape") << false;
        QTest::newRow("mouse Back button") << true;
    }

    void windowBackKeepsTheOrder()
    {
        QFETCH(bool, byMouse);
        KeyProbePage *page = twoPages();
        QVERIFY(page);
        QPointer<Overlay> dialog = new ConfirmDialog(QStringLiteral("Delete?"), QStringLiteral("m"), QStringLiteral("No"), QStringLiteral("Yes"));
        nav()->openOverlay(dialog);
        nav()->showSnackbar({QStringLiteral("Error"), QStringLiteral("m"), SnackbarRequest::errorColor(), 60000, true});
        harness->settle();
        QQuickItem *button = overlayItem(QStringLiteral("confirmButton"));
        QVERIFY(button);
        const auto back = [&](QPoint at) {
            if (byMouse)
                QTest::mouseClick(window(), Qt::BackButton, {}, at);
            else
                QTest::keyClick(window(), Qt::Key_Escape);
        };
        back(centreOf(button)); // over the dialog's confirm button, which it does not press
        QVERIFY(!nav()->snackbars()->showing());
        QCOMPARE(nav()->overlayCount(), 1);
        QVERIFY(dialog && !dialog->isClosed());
        back(QPoint(5, 5)); // over the dialog's backdrop
        QCOMPARE(nav()->overlayCount(), 0);
        QVERIFY(!dialog || dialog->result() != QVariant(true)); // dismissed, not confirmed
        QCOMPARE(nav()->depth(), 2);
        harness->settle();
        back(QPoint(window()->width() / 2, window()->height() / 2));
        QTRY_COMPARE(nav()->depth(), 1);
    }

    // A dialog that has closed takes no input while it fades out: a second click on its button neither
    // answers again nor reaches the page beneath, and the plans dialog's "Close" pops no page.
    void aClosingOverlayTakesNoInput()
    {
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        KeyProbePage *page = twoPages();
        QVERIFY(page);
        auto *dialog = new ConfirmDialog(QStringLiteral("Delete?"), QStringLiteral("m"), QStringLiteral("No"), QStringLiteral("Yes"));
        QSignalSpy finished(dialog, &Overlay::finished);
        nav()->openOverlay(dialog);
        QQuickItem *no = nullptr;
        QTRY_VERIFY((no = overlayItem(QStringLiteral("cancelButton"))));
        QTRY_VERIFY(openHost()->opacity() > 0.99);
        // Its fade-out held a little way in: the clicks below come while it fades.
        harness->holdAnimations();
        const QPoint at = centreOf(no);
        QTest::mouseClick(window(), Qt::LeftButton, {}, at);
        QCOMPARE(finished.size(), 1);
        harness->stepAnimations(50);
        QQuickItem *fading = harness->windowItem(QStringLiteral("overlayHost"));
        QVERIFY(fading && fading->opacity() < 1.0 && fading->opacity() > 0.5);
        QTest::mouseClick(window(), Qt::LeftButton, {}, at);
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(page->clicks, 0);
        harness->setInstantAnimations(true);
        // Once it has gone, the page takes clicks again.
        QTRY_VERIFY(!harness->windowItem(QStringLiteral("overlayHost")));
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(page->clicks, 1);

        auto *plans = new UpgradeScreen;
        QVERIFY(harness->push(plans));
        plans->_contactSupport();
        QQuickItem *close = nullptr;
        QTRY_VERIFY((close = overlayItem(QStringLiteral("closeButton"))));
        QTRY_VERIFY(openHost()->opacity() > 0.99);
        harness->holdAnimations();
        const QPoint closeAt = centreOf(close);
        QTest::mouseClick(window(), Qt::LeftButton, {}, closeAt);
        QCOMPARE(nav()->overlayCount(), 0);
        harness->stepAnimations(50);
        QTest::mouseClick(window(), Qt::LeftButton, {}, closeAt);
        QCOMPARE(nav()->currentPage(), plans);
        QCOMPARE(nav()->depth(), 3);
        harness->setInstantAnimations(true);
    }

    // With nothing to go back to, Escape asks "Exit app?": "No" or Escape again stays, "Yes" quits.
    void escapeAtTheRootAsks()
    {
        QVERIFY(harness->show(new KeyProbePage));
        quits = 0;
        const auto ask = [this]() -> QQuickItem * {
            QTest::keyClick(window(), Qt::Key_Escape);
            harness->settle();
            auto *question = qobject_cast<ConfirmDialog *>(nav()->topOverlay());
            if (!question || question->title() != QStringLiteral("Exit app?"))
                return nullptr;
            return overlayItem(QStringLiteral("confirmDialogView"));
        };
        QQuickItem *view = ask();
        QVERIFY(view);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(findItem(view, QStringLiteral("cancelButton"))));
        QCOMPARE(nav()->overlayCount(), 0);
        QTest::qWait(50);
        QCOMPARE(quits, 0);

        QVERIFY(ask());
        QTest::keyClick(window(), Qt::Key_Escape); // dismisses the question
        QCOMPARE(nav()->overlayCount(), 0);
        QTest::qWait(50);
        QCOMPARE(quits, 0);
        QCOMPARE(nav()->depth(), 1);

        view = ask();
        QVERIFY(view);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(findItem(view, QStringLiteral("confirmButton"))));
        QTRY_COMPARE(quits, 1);
    }
};

QTEST_MAIN(TstOverlayViews)
#include "tst_overlay_views.moc"
