#pragma once

#include "platform/Page.h"

#include <QCoroTask>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace qorvex {

class Preferences;
class ShortSoundPlayer;

// The splash screen's sizes for a window, in logical pixels (design units already scaled).
struct SplashLayout
{
    bool narrow = false;   // window narrower than 600
    qreal logoSize = 0;    // 360 narrow / 600, width and height, scaled horizontally
    qreal glowSize = 0;    // 440 narrow / 700, scaled horizontally
    qreal logoDotsGap = 0; // 48 narrow / 80, scaled vertically
    qreal dotSize = 0;     // 16 narrow / 12, scaled horizontally
    qreal dotMargin = 0;   // 10 narrow / 6 at each side of a dot, scaled horizontally
    qreal dotLift = 8;     // how far a dot bounces up, unscaled

    static SplashLayout forWindow(qreal windowWidth, qreal windowHeight);
    QVariantMap toMap() const;
};

// The first page: plays the intro sound, shows the brand logo over a pulsing glow with three bouncing
// dots, and some time after it was opened (4 s) runs the version check: when the splash is still shown
// then, the verdict opens the update or system notice page, or _navigateNext replaces the splash with the
// language page or the profiles screen. Going back from it
// asks "Exit app?".
class SplashScreen : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")

public:
    // store: the preferences to read (the process-wide store when null).
    explicit SplashScreen(Preferences *store = nullptr, QObject *parent = nullptr);
    ~SplashScreen() override;

    QString pageKind() const override { return QStringLiteral("SplashScreen"); }
    QUrl viewSource() const override;
    bool allowsWindowBack() const override { return false; }
    void onBackRefused() override;

    // The view's sizes for the current window.
    Q_INVOKABLE QVariantMap layoutFor(qreal windowWidth, qreal windowHeight) const;

    // Opens the language page when no language was chosen yet, else the profiles screen (fade, 1 s).
    void _navigateNext();
    // Starts the intro sound without waiting for it; failures are silent.
    void _playIntroSound();

    // The intro sound's player while the splash is shown; null once it has left.
    const ShortSoundPlayer *introSoundPlayer() const { return introSound.get(); }

    // How long after opening the version check runs (4 s; tests shorten it).
    static void setVersionCheckDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds versionCheckDelay();
    static constexpr int kNextPageFadeMs = 1000;

protected:
    void onAttached() override;

private:
    void onVersionCheckTimer();
    QCoro::Task<void> runVersionCheck();
    bool isShown() const;
    void disposeIntroSound();
    Preferences &store() const;

    Preferences *preferences;
    std::unique_ptr<ShortSoundPlayer> introSound;
};

} // namespace qorvex
