/*
 * Runs the application's root window for tests and inspects what it shows. RootWindow starts the
 * application, hands it pages through its navigation service and waits, with the shared
 * AnimationClock, until the page's view is in the item tree and the page stack is idle; start()
 * has to succeed before the rest is of use. Lookups walk the child items depth first, and the key
 * helpers send their events to the window. ViewWarningGuard installs a message handler that turns
 * QML warnings into test failures through one record for the whole process. The image helpers
 * judge grabbed pictures by their light pixels.
 */
#include "support/ViewProbe.h"

#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "platform/NavigationService.h"
#include "platform/Scaling.h"
#include "support/AnimationClock.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

namespace qorvex::test {

QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly)
{
    if (!root)
        return nullptr;
    // isVisible() is the effective visibility, so an item below a hidden parent is passed over as
    // well, even when its own flag is set.
    if (root->objectName() == objectName && (!visibleOnly || root->isVisible()))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName, visibleOnly))
            return found;
    }
    return nullptr;
}

QQuickItem *pageView(QQuickItem *root, const QObject *page)
{
    // The null page has to be turned away here: a view whose `page` property holds null would
    // otherwise match it.
    if (!root || !page)
        return nullptr;
    const QVariant value = root->property("page");
    if (value.isValid() && value.value<QObject *>() == page)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = pageView(child, page))
            return found;
    }
    return nullptr;
}

QRectF sceneRect(const QQuickItem *item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

void holdKey(QQuickWindow *window, Qt::Key key, int repeats)
{
    QTest::keyPress(window, key);
    for (int i = 0; i < repeats; ++i) {
        // The last argument marks the event as an auto-repeat, which QTest::keyPress does not do.
        // Each one is delivered before sendEvent returns, so the repeats arrive as one burst.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(window, &repeat);
    }
    QTest::keyRelease(window, key);
}

void typeText(QQuickWindow *window, const QString &text)
{
    // A character outside Latin-1 turns into the null character here, so it cannot be typed this
    // way.
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

namespace {

QString rowOutsideList(const RootWindow &harness, int row)
{
    QQuickItem *list = harness.item(QStringLiteral("categoryList"), true);
    QQuickItem *shown = harness.item(QStringLiteral("categoryRow%1").arg(row), true);
    if (!list || !shown)
        return QStringLiteral("row %1 is not drawn").arg(row);
    const QRectF l = sceneRect(list);
    const QRectF r = sceneRect(shown);
    // Half a pixel is allowed for fractional scaling: in a list from 100 to 500, a row ending at
    // 500.4 is inside and one ending at 501 is not.
    if (r.top() >= l.top() - 0.5 && r.bottom() <= l.bottom() + 0.5)
        return {};
    return QStringLiteral("row %1 at %2..%3 outside the list's %4..%5 (contentY %6)")
        .arg(row).arg(r.top()).arg(r.bottom()).arg(l.top()).arg(l.bottom()).arg(list->property("contentY").toReal());
}

} // namespace

QString pressThenHoldDown(RootWindow &harness, int from, int presses, int repeats, const std::function<int()> &selected)
{
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(harness.window(), Qt::Key_Down);
        harness.settle();
    }
    // Starting at row 2, three presses must select row 5. A wrong count ends the check here, as
    // the positions measured below would belong to another row.
    if (selected() != from + presses)
        return QStringLiteral("%1 presses selected %2").arg(presses).arg(selected());
    QTest::qWait(50); // a scroll that runs after the next frame
    harness.settle();
    if (QString out = rowOutsideList(harness, selected()); !out.isEmpty())
        return QStringLiteral("after the presses: ") + out;
    holdKey(harness.window(), Qt::Key_Down, repeats);
    // From row 5 the selection must now be at 6: however many repeats were sent, the held key may
    // move it by one step only.
    if (selected() != from + presses + 1)
        return QStringLiteral("the held key selected %1").arg(selected());
    // Measured before any wait or settle(), so a list that scrolls to the row only in a later
    // frame is caught here; the same check further down covers the scroll's end position.
    if (QString out = rowOutsideList(harness, selected()); !out.isEmpty())
        return QStringLiteral("right after the held key: ") + out;
    QTest::qWait(50);
    harness.settle();
    if (QString out = rowOutsideList(harness, selected()); !out.isEmpty())
        return QStringLiteral("once settled: ") + out;
    return {};
}

QString downKeepsTheField(RootWindow &harness, QQuickItem *field, const QString &typed)
{
    QTest::keyClick(harness.window(), Qt::Key_Down);
    harness.settle();
    if (!field->hasActiveFocus())
        return QStringLiteral("the field lost the focus");
    if (!field->property("cursorVisible").toBool())
        return QStringLiteral("the field shows no cursor");
    // Read just before typing, so that the comparison also covers where the text lands: "ab"
    // followed by "cd" must give "abcd", and a cursor that jumped to the start fails.
    const QString before = field->property("text").toString();
    typeText(harness.window(), typed);
    const QString after = field->property("text").toString();
    if (after != before + typed)
        return QStringLiteral("typing \"%1\" into \"%2\" gave \"%3\"").arg(typed, before, after);
    return {};
}

QImage keepScreenshot(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("QORVEX_SCREENSHOT_DIR");
    // Saving is a side effect only: without a folder, with a null image or after a failed save the
    // caller still gets the same image back.
    if (!folder.isEmpty() && !image.isNull()) {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (image.save(file))
            qInfo("saved %s", qPrintable(file));
        else
            qWarning("could not save %s", qPrintable(file));
    }
    return image;
}

QImage grabAndKeep(QQuickWindow *window, const QString &name)
{
    // A null window gives a null image, which is handed back without being saved.
    return keepScreenshot(window ? window->grabWindow() : QImage(), name);
}

namespace {

// The warnings the views printed: while a test function runs each one fails it at once; the others
// (printed between test functions, or as the window goes) are kept for the guard's end.
struct ViewWarnings
{
    // Guards outsideTests, since Qt calls the message handler on whichever thread prints. `failed`
    // is touched only on the application's thread.
    QMutex mutex;
    QtMessageHandler previous = nullptr;
    QStringList outsideTests;
    // The test function (and data row) the last failure was written for: the first warning fails it,
    // the ones after are only printed.
    QByteArray failed;
};

ViewWarnings &viewWarnings()
{
    static ViewWarnings w;
    return w;
}

void viewWarningHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    ViewWarnings &w = viewWarnings();
    if (isViewWarning(type, text)) {
        // A warning from another thread is put with the outside ones even while a test function
        // runs, so it is reported when the guard goes.
        const bool inTest = QTest::currentTestFunction() && QThread::currentThread() == qApp->thread();
        if (inTest) {
            const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
            // The first warning of a function and data row fails it; a second one finds the same
            // name with the failure already recorded and is only printed. A row that failed for
            // another reason still gets its first warning written down.
            if (!QTest::currentTestFailed() || w.failed != test) {
                w.failed = test;
                const QByteArray message = QByteArrayLiteral("a view printed a warning: ") + text.toUtf8();
                QTest::qFail(message.constData(), __FILE__, __LINE__);
            }
        } else {
            QMutexLocker lock(&w.mutex);
            w.outsideTests.append(text);
        }
    }
    // The text is passed on in either case, so the handler that was there before still prints it.
    if (w.previous)
        w.previous(type, context, text);
}

} // namespace

bool isViewWarning(QtMsgType type, const QString &text)
{
    // The word boundary after .qml keeps longer extensions such as .qmltypes from matching, and \S
    // keeps the path in one piece, so a scheme and a file name in separate words do not count as
    // one.
    static const QRegularExpression qmlFile(QStringLiteral(R"((qrc|file):/\S*\.qml\b)"));
    return type != QtDebugMsg && type != QtInfoMsg && qmlFile.match(text).hasMatch();
}

bool isSceneGraphWarning(QtMsgType type, const QString &text)
{
    return type != QtDebugMsg && type != QtInfoMsg && text.startsWith(QStringLiteral("QSG"));
}

ViewWarningGuard::ViewWarningGuard()
{
    previous = qInstallMessageHandler(viewWarningHandler);
    // For an inner guard the handler found is viewWarningHandler itself. Storing that as the one
    // to pass on to would make the handler call itself without end.
    if (previous != viewWarningHandler)
        viewWarnings().previous = previous;
}

ViewWarningGuard::~ViewWarningGuard()
{
    if (previous == viewWarningHandler)
        return; // an inner guard: the outer one reports
    qInstallMessageHandler(previous);
    viewWarnings().previous = nullptr;
    QStringList left;
    {
        ViewWarnings &w = viewWarnings();
        QMutexLocker lock(&w.mutex);
        // Taken out under the lock, so that the report is built without holding it and a later
        // guard starts with an empty list.
        left.swap(w.outsideTests);
    }
    if (left.isEmpty())
        return;
    const QByteArray message = QByteArrayLiteral("views printed warnings outside a test function:\n")
        + left.join(QLatin1Char('\n')).toUtf8();
    // Outside a test function there is nothing to mark as failed, so the program is ended with the
    // message instead.
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qFatal("%s", message.constData());
}

bool postersSettled(QQuickItem *view)
{
    if (!view)
        return false;
    // Without `any`, a view whose cards do not exist yet would count as settled, and a waiting
    // test would go on too early.
    bool any = false, loading = false;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("posterImage")) {
            any = true;
            loading = loading || item->property("status").toInt() == 2; // Image.Loading
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(view);
    return any && !loading;
}

RootWindow::RootWindow()
    : clock(AnimationClock::instance())
{
    // The clock is shared and not owned by the harness, so a mode set on it earlier is replaced
    // here.
    clock.setInstant(true);
}

RootWindow::~RootWindow()
{
    // The window goes before the guard (a member declared first), which reports what it printed.
    app.reset();
    // Objects handed to deleteLater() during the teardown are deleted now, while the guard still
    // listens; otherwise they would wait for an event loop that may not run again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool RootWindow::start()
{
    // Loaded before the window is built, so that its first layout can already use these fonts.
    loadBundledFonts();
    app = std::make_unique<ApplicationRoot>();
    if (!app->start()) {
        problem = QStringLiteral("the root window could not be made");
        return false;
    }
    QQuickWindow *w = window();
    if (!w || !QTest::qWaitForWindowExposed(w)) {
        problem = QStringLiteral("the root window was not exposed");
        return false;
    }
    // Keyboard events need an active window, and activation is asked for only after the window is
    // exposed, when it is really on the screen.
    w->requestActivate();
    if (!QTest::qWaitForWindowActive(w)) {
        problem = QStringLiteral("the root window did not become active");
        return false;
    }
    // Asked only after exposure, because the scene graph settles on its graphics API while it is
    // being set up.
    if (w->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        problem = QStringLiteral("the scene graph does not use OpenGL");
        return false;
    }
    return true;
}

NavigationService *RootWindow::navigation() const
{
    return app ? app->navigation() : nullptr;
}

Scaling *RootWindow::scaling() const
{
    return app ? app->scaling() : nullptr;
}

QQuickWindow *RootWindow::window() const
{
    return app ? app->window() : nullptr;
}

bool RootWindow::resize(QSize size)
{
    QQuickWindow *w = window();
    if (!w)
        return false;
    // The window system may apply the size later, and the scaling follows after that, so the wait
    // covers both. It gives false when they do not agree before qWaitFor's default time-out.
    w->resize(size);
    return QTest::qWaitFor([&] {
        return w->size() == size && scaling()->windowWidth() == size.width()
            && scaling()->windowHeight() == size.height();
    });
}

void RootWindow::setLanguage(const QString &code)
{
    Localization::instance()->setLanguage(code);
}

void RootWindow::setInstantAnimations(bool instant)
{
    clock.setInstant(instant);
}

void RootWindow::holdAnimations()
{
    clock.setPace(AnimationClock::Pace::Held);
}

void RootWindow::stepAnimations(int ms) const
{
    clock.step(ms);
}

bool RootWindow::stepAnimationsUntil(const std::function<bool()> &condition, int boundMs) const
{
    return clock.stepUntil(condition, boundMs);
}

bool RootWindow::waitForView(Page *page)
{
    // Events run during the wait and may delete the page. The guarded pointer then becomes null
    // and the condition stays false, where a plain pointer would dangle.
    const QPointer<Page> guard(page);
    const bool shown = QTest::qWaitFor([&] { return guard && pageView(window()->contentItem(), guard); });
    settle();
    // The stack takes no input until its page change has ended.
    QQuickItem *stack = windowItem(QStringLiteral("pageStack"));
    // A missing stack counts as idle. When the view did not appear, the second wait is skipped and
    // no further time-out is spent.
    return shown && QTest::qWaitFor([&] { return !stack || !stack->property("busy").toBool(); });
}

bool RootWindow::show(Page *page)
{
    if (!navigation())
        return false;
    navigation()->clearAndPush(page, {Transition::None});
    return waitForView(page);
}

bool RootWindow::push(Page *page)
{
    // A refused push returns at once; waiting for a view that will not come would only use up the
    // time-out.
    if (!navigation() || !navigation()->push(page, {Transition::None}))
        return false;
    return waitForView(page);
}

void RootWindow::settle() const
{
    clock.settle();
}

QQuickItem *RootWindow::view() const
{
    // Null before start() and while the current page has no view yet. findItem accepts a null
    // root, so item() then gives null as well.
    return window() ? pageView(window()->contentItem(), navigation()->currentPage()) : nullptr;
}

QQuickItem *RootWindow::item(const QString &objectName, bool visibleOnly) const
{
    return findItem(view(), objectName, visibleOnly);
}

QQuickItem *RootWindow::openOverlayHost() const
{
    QQuickItem *layer = windowItem(QStringLiteral("overlayLayer"));
    if (!layer)
        return nullptr;
    const QList<QQuickItem *> hosts = layer->childItems();
    // Among children of equal z the later ones are drawn on top, so the walk starts at the end:
    // with hosts A, B and a closing C it returns B.
    for (auto it = hosts.crbegin(); it != hosts.crend(); ++it) {
        if ((*it)->objectName() == QLatin1String("overlayHost") && !(*it)->property("closing").toBool())
            return *it;
    }
    return nullptr;
}

QQuickItem *RootWindow::windowItem(const QString &objectName, bool visibleOnly) const
{
    return window() ? findItem(window()->contentItem(), objectName, visibleOnly) : nullptr;
}

QImage RootWindow::grab(const QString &name) const
{
    QQuickWindow *w = window();
    // Converted to one fixed format, so that pixel checks do not depend on the format the window
    // delivers.
    return keepScreenshot(w ? w->grabWindow().convertToFormat(QImage::Format_RGB32) : QImage(), name);
}

namespace {

bool isLight(QRgb c)
{
    // All three channels must pass: 201, 201, 201 is light, while pure yellow is not because its
    // blue is 0.
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

// The height over which the light pixels of the columns [left, right] spread.
int lightHeight(const QImage &image, const QRect &box, int left, int right)
{
    // The limits start crossed over, so columns without light pixels give a negative spread, which
    // is cut to 0: for rows 10 to 19 it is 9 - 20 + 1 = -10. Light pixels in rows 12 and 17 alone
    // give 6, as gaps between them count.
    int top = box.bottom() + 1, bottom = box.top() - 1;
    for (int x = left; x <= right; ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            if (isLight(image.pixel(x, y))) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return qMax(0, bottom - top + 1);
}

} // namespace

QRect lightInk(const QImage &image, const QRect &area)
{
    // Clipped to the image, since pixel() must not be asked for a point outside it.
    const QRect r = area.intersected(image.rect());
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // Uniting with the null rectangle gives the pixel itself, so the first light pixel
            // needs no case of its own.
            if (isLight(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int arrowDirection(const QImage &image, const QRect &area)
{
    const QRect box = lightInk(image, area);
    // From 8 columns on, each end is measured over at least two; narrower ink is taken as having
    // no direction.
    if (box.width() < 8)
        return 0;
    // Ink in columns 10 to 29 is 20 wide, so a quarter is 5: the left end is 10 to 14 and the
    // right end 25 to 29. The middle, where the shaft runs, is not looked at.
    const int quarter = box.width() / 4;
    const int left = lightHeight(image, box, box.left(), box.left() + quarter - 1);
    const int right = lightHeight(image, box, box.right() - quarter + 1, box.right());
    // Heights that differ by a single pixel count as alike. With 3 on the left and 14 on the right
    // the result is 1.
    if (qAbs(left - right) < 2)
        return 0;
    return right > left ? 1 : -1;
}

} // namespace qorvex::test
