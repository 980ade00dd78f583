/*
 * Plays the intro sound, waits out a delay, then runs the version check and moves the user on.
 * onAttached starts the sound and the timer; the timer leads to runVersionCheck, which either
 * shows a status page or calls _navigateNext. The delay and the check can both outlast the splash,
 * so isShown is tested after each of them before anything is opened.
 */
#include "screens/splash/SplashScreen.h"

#include "platform/ExitQuestion.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "player/ShortSoundPlayer.h"
#include "screens/ScreenFactory.h"
#include "screens/language/Choselang.h"
#include "screens/status/VersionStatusPage.h"
#include "services/VersionChecker.h"

#include <QTimer>

namespace qorvex {

namespace {

const QString kIntroSound = QStringLiteral(":/qorvex/assets/sounds/intro.mp3");

// One delay shared by every splash, 4000 ms until it is set. It is read when a page is attached,
// so a change does not affect a timer that is already running.
std::chrono::milliseconds &checkDelay()
{
    static std::chrono::milliseconds delay{4000};
    return delay;
}

} // namespace

SplashLayout SplashLayout::forWindow(qreal windowWidth, qreal windowHeight)
{
    Scaling scale;
    scale.setWindowSize(windowWidth, windowHeight);
    // dotLift is not assigned here and keeps its default of 8, whatever the window size.
    SplashLayout l;
    l.narrow = scale.narrow();
    l.logoSize = scale.w(l.narrow ? 360 : 600);
    l.glowSize = scale.w(l.narrow ? 440 : 700);
    l.logoDotsGap = scale.h(l.narrow ? 48 : 80);
    l.dotSize = scale.w(l.narrow ? 16 : 12);
    l.dotMargin = scale.w(l.narrow ? 10 : 6);
    return l;
}

QVariantMap SplashLayout::toMap() const
{
    return {
        {QStringLiteral("narrow"), narrow},
        {QStringLiteral("logoSize"), logoSize},
        {QStringLiteral("glowSize"), glowSize},
        {QStringLiteral("logoDotsGap"), logoDotsGap},
        {QStringLiteral("dotSize"), dotSize},
        {QStringLiteral("dotMargin"), dotMargin},
        {QStringLiteral("dotLift"), dotLift},
    };
}

SplashScreen::SplashScreen(Preferences *store, QObject *parent)
    : Page(parent)
    , preferences(store)
{
    connect(this, &Page::leaving, this, &SplashScreen::disposeIntroSound);
}

// Defined here because destroying the unique_ptr needs the complete ShortSoundPlayer type, which
// the header only declares.
SplashScreen::~SplashScreen()
{
    disposeIntroSound();
}

QUrl SplashScreen::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/splash/SplashView.qml"));
}

Preferences &SplashScreen::store() const
{
    return preferences ? *preferences : Preferences::instance();
}

QVariantMap SplashScreen::layoutFor(qreal windowWidth, qreal windowHeight) const
{
    return SplashLayout::forWindow(windowWidth, windowHeight).toMap();
}

void SplashScreen::setVersionCheckDelay(std::chrono::milliseconds delay)
{
    checkDelay() = delay;
}

std::chrono::milliseconds SplashScreen::versionCheckDelay()
{
    return checkDelay();
}

void SplashScreen::onAttached()
{
    _playIntroSound();
    // The page does not keep the timer; when the page is gone the firing does nothing.
    QTimer::singleShot(checkDelay(), this, &SplashScreen::onVersionCheckTimer);
}

void SplashScreen::onVersionCheckTimer()
{
    if (!isShown())
        return;
    auto check = runVersionCheck();
    Q_UNUSED(check);
}

bool SplashScreen::isShown() const
{
    return navigation() && navigation()->currentPage() == this;
}

QCoro::Task<void> SplashScreen::runVersionCheck()
{
    // The page may be deleted while the coroutine is suspended, so after the await only this
    // guarded pointer is used, never the bare object.
    QPointer<SplashScreen> self(this);
    auto check = VersionChecker::checkVersion();
    const VersionVerdict verdict = co_await std::move(check);
    // A splash that is no longer shown opens no page and does not move on.
    if (!self || !self->isShown())
        co_return;
    if (VersionStatusPage::showVerdict(self->navigation(), verdict))
        co_return;
    self->_navigateNext();
}

void SplashScreen::_navigateNext()
{
    NavigationService *nav = navigation();
    if (!nav)
        return;
    // Both values are needed to skip the language page: with the flag true but a stored language
    // of two spaces, trimming leaves an empty string and Choselang still opens.
    const bool seenLanguagePage = store().getBool(QStringLiteral("has_seen_language_page")).value_or(false);
    const QString language = store().stringOr(QStringLiteral("selected_language")).trimmed();
    Page *next = (!seenLanguagePage || language.isEmpty()) ? static_cast<Page *>(new Choselang(preferences)) : makeProfilesPage();
    nav->replace(next, {Transition::Fade, kNextPageFadeMs});
}

void SplashScreen::_playIntroSound()
{
    if (introSound)
        return;
    // The player is kept even when loading fails, so a later call returns early and does not try
    // again.
    introSound = std::make_unique<ShortSoundPlayer>();
    if (!introSound->load(kIntroSound))
        return;
    introSound->setVolume(1.0);
    introSound->play();
}

void SplashScreen::disposeIntroSound()
{
    introSound.reset();
}

void SplashScreen::onBackRefused()
{
    auto asked = askToExitApp(navigation());
    Q_UNUSED(asked);
}

} // namespace qorvex
