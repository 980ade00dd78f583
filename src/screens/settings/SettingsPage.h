#pragma once

#include "platform/Page.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qorvex {

// What the home hub gives the settings page: the profile arguments without the key-access flag.
struct SettingsArguments
{
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> serverUrl;
    QString profileId;
    bool isM3U = false;
    std::optional<QString> m3uFilePath;
    bool isDemo = false;
    bool isGateway = false;
};

// The shape of the settings grid for the width available to it.
struct SettingsGridShape
{
    int columns = 1;
    qreal aspectRatio = 2.2; // tile width : height
};

// The settings page: ten menu tiles, of which only Multi-Screen works (it opens the multi-view layout
// chooser for the same profile); the other nine are shown as coming soon and ignore taps.
class SettingsPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString title READ title NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList menuItems READ menuItems NOTIFY itemsChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY gridChanged)
    Q_PROPERTY(int entranceMs READ entranceMs CONSTANT)

public:
    static constexpr int kEntranceMs = 1200;
    static constexpr int kItemCount = 10;

    explicit SettingsPage(SettingsArguments arguments, QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("SettingsPage"); }
    QUrl viewSource() const override;
    const SettingsArguments &arguments() const { return args; }

    // The entries in grid order: title, icon (name), locked, glow colour.
    QVariantList menuItems() const;
    QString title() const;
    int hoveredIndex() const { return hovered; }
    int columns() const { return shape.columns; }
    qreal aspectRatio() const { return shape.aspectRatio; }
    int entranceMs() const { return kEntranceMs; }

    static SettingsGridShape gridShape(qreal availableWidth);
    // The glow colour of a tile: a palette of nine colours by index mod 9.
    static QString _iconColor(int index);
    static bool isLocked(int index) { return index != 0; }

    // What the layout chooser is given: user name, password, server URL (as received, absent stays
    // absent), the demo flag, the profile id and the gateway flag.
    QVariantMap chooserArguments() const;

    // The width available to the grid (the window width less the grid's side margins).
    Q_INVOKABLE void setGridWidth(qreal width);
    // The pointer entered (true) or left (false) a tile.
    Q_INVOKABLE void _onHover(int index, bool entered);
    // A tap: runs the entry's operation unless it is locked.
    Q_INVOKABLE void _onTileTap(int index);
    Q_INVOKABLE void goBack();

    void ToMultipleScreens();
    void ToUpgrade();

Q_SIGNALS:
    void itemsChanged();
    void hoveredIndexChanged();
    void gridChanged();

private:
    SettingsArguments args;
    int hovered = -1;
    SettingsGridShape shape = gridShape(1840);
};

} // namespace qorvex
