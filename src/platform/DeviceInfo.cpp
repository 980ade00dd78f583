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

DeviceInfoRead DeviceInfoReader::fromSystem(const QString &hostName, const QByteArray &machineId)
{
    if (machineId.isEmpty())
        return DeviceInfoRead::failure(QStringLiteral("the system gave no machine id"));
    DeviceInfo info;
    info.computerName = hostName.isEmpty() ? QStringLiteral("Unknown Device") : hostName;
    info.deviceId = QString::fromLatin1(machineId);
    return DeviceInfoRead::of(std::move(info));
}

DeviceInfoRead DeviceInfoReader::readSystem()
{
    return fromSystem(QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
}

QCoro::Task<DeviceInfoRead> DeviceInfoReader::read(std::chrono::milliseconds bound, Reader reader)
{
    // The worker keeps running when the bound passes; its late answer is dropped.
    auto future = QtConcurrent::run([reader = std::move(reader)]() -> DeviceInfoRead {
        try {
            DeviceInfoRead answer = reader();
            if (!answer.info && answer.error.isEmpty())
                answer.error = QStringLiteral("the device reader gave no information");
            return answer;
        } catch (const std::exception &e) {
            return DeviceInfoRead::failure(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            return DeviceInfoRead::failure(QStringLiteral("the device reader failed with an unknown exception"));
        }
    });
    // QCoro resumes a signal await through a queued call, so the awaited signal must fire once only:
    // a one-shot timer and the watcher both end the wait through the same single-shot gate.
    auto *watcher = new QFutureWatcher<DeviceInfoRead>();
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
        co_return DeviceInfoRead::failure(QStringLiteral("no device information within %1 ms").arg(bound.count()));
    co_return future.result();
}

} // namespace qorvex
