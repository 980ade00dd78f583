#pragma once

#include "platform/Page.h"
#include "screens/profiles/LocalPlaylistController.h"

#include <QVariantMap>

namespace qorvex {

// The local playlist file page: edits a profile that plays an M3U file from the disk (its name and
// file). The record is loaded into the form once, when the page is made.
class LocalPlaylistPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(qorvex::LocalPlaylistController *controller READ controller CONSTANT)

public:
    LocalPlaylistPage(QVariantMap profileData, int profileIndex, QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("LocalPlaylistPage"); }
    QUrl viewSource() const override;

    LocalPlaylistController *controller() const { return local; }

    Q_INVOKABLE void _onBack();

protected:
    void onAttached() override;

private:
    QVariantMap data;
    int index;
    LocalPlaylistController *local;
};

} // namespace qorvex
