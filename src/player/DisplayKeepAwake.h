#pragma once

#include <QDBusPendingCall>
#include <QObject>
#include <QString>

namespace qorvex {

// Keeps the display awake while held: asks the desktop's screen saver service
// (org.freedesktop.ScreenSaver on the session bus) to hold off and lets it go again. Without such a
// service nothing happens. The calls are asynchronous; a release that comes before the answer to the
// request is carried out when the answer arrives.
class DisplayKeepAwake : public QObject
{
    Q_OBJECT

public:
    explicit DisplayKeepAwake(QObject *parent = nullptr);
    ~DisplayKeepAwake() override;

    void setHeld(bool held);
    bool isHeld() const { return wanted; }

    static constexpr auto kService = "org.freedesktop.ScreenSaver";
    static constexpr auto kPath = "/org/freedesktop/ScreenSaver";

private:
    void request();
    void release();

    bool wanted = false;
    bool asking = false;
    uint cookie = 0;
    QDBusPendingCall pending{QDBusPendingCall::fromError(QDBusError())};
};

} // namespace qorvex
