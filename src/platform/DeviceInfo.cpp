#include "platform/DeviceInfo.h"

#include <QFutureWatcher>
#include <QSysInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroSignal>

namespace qorvex {

OneShotGate::OneShotGate(QObject *parent)
    : QObject(parent)
{
}

void OneShotGate::open()
{
    if (isOpen)
        return;
    isOpen = true;
    Q_EMIT opened();
}

std::optional<DeviceInfo> DeviceInfoReader::readSystem()
{
    DeviceInfo info;
    info.computerName = QSysInfo::machineHostName();
    info.deviceId = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (info.deviceId.isEmpty())
        return std::nullopt;
    if (info.computerName.isEmpty())
        info.computerName = QStringLiteral("Unknown Device");
    return info;
}

QCoro::Task<std::optional<DeviceInfo>> DeviceInfoReader::read(std::chrono::milliseconds bound, Reader reader)
{
    // The worker keeps running when the bound passes; its late answer is dropped.
    auto future = QtConcurrent::run([reader = std::move(reader)]() -> std::optional<DeviceInfo> {
        try {
            return reader();
        } catch (...) {
            return std::nullopt;
        }
    });
    // QCoro resumes a signal await through a queued call, so the awaited signal must fire once only:
    // a one-shot timer and the watcher both end the wait through the same single-shot gate.
    auto *watcher = new QFutureWatcher<std::optional<DeviceInfo>>();
    auto *timer = new QTimer(watcher);
    timer->setSingleShot(true);
    auto *gate = new OneShotGate(watcher);
    QObject::connect(timer, &QTimer::timeout, gate, &OneShotGate::open);
    QObject::connect(watcher, &QFutureWatcherBase::finished, gate, &OneShotGate::open);
    watcher->setFuture(future);
    timer->start(bound);
    if (!future.isFinished())
        co_await qCoro(gate, &OneShotGate::opened);
    watcher->deleteLater();
    if (!future.isFinished())
        co_return std::nullopt;
    co_return future.result();
}

} // namespace qorvex
