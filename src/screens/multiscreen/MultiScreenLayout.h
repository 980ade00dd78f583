#pragma once

#include "platform/Page.h"
#include "screens/multiscreen/ChannelSelectorDialog.h"
#include "screens/multiscreen/MultiViewRules.h"
#include "screens/multiscreen/StreamPlayerSlot.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QJsonObject>
#include <QMap>
#include <QPointer>

namespace qorvex {

// The players of the filled slots, one row per player in the order they were made; a row goes when its
// player's slot is emptied or given another channel, so the view makes one video item per player and
// never hands an item a second player.
class SlotPlayersModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { SlotNumberRole = Qt::UserRole + 1, PlayerRole };
    using QAbstractListModel::QAbstractListModel;

    void add(int slotNumber, StreamPlayerSlot *player);
    void remove(StreamPlayerSlot *player);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<QPair<int, StreamPlayerSlot *>> rows;
};

// The multi-view screen: the slots of its layout type, each empty or playing the channel picked for it in
// a player of its own, with a sound switch per slot. It is operated with the mouse; every decision is
// here, the view lays out the slots and forwards clicks. Nothing of it is stored.
class MultiScreenLayout : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QVariantList slotNumbers READ slotNumbers CONSTANT)
    Q_PROPERTY(int columns READ columns CONSTANT)
    Q_PROPERTY(int rows READ rows CONSTANT)
    Q_PROPERTY(QObject *players READ players CONSTANT)
    // Changes whenever a slot is filled, emptied or its sound flag changes (bindings of the per-slot
    // readers below depend on it).
    Q_PROPERTY(int revision READ revision NOTIFY slotsChanged)

public:
    using PlayerFactory = StreamPlayerSlot::PlayerFactory;

    MultiScreenLayout(const QString &type, const multiview::MultiViewProfile &profile, PlayerFactory makePlayer = {},
                      QObject *parent = nullptr);
    ~MultiScreenLayout() override;

    QString pageKind() const override { return QStringLiteral("MultiScreenLayout"); }
    QUrl viewSource() const override;

    QString type() const { return layoutType; }
    QVariantList slotNumbers() const;
    int columns() const { return multiview::columnsForType(layoutType); }
    int rows() const { return multiview::rowsForType(layoutType); }
    QObject *players() const { return playerRows; }
    int revision() const { return rev; }
    const multiview::MultiViewProfile &profile() const { return args; }

    const QMap<int, QJsonObject> &slotChannels() const { return _slotChannels; }
    const QMap<int, bool> &slotAudio() const { return _slotAudio; }
    // The player of a filled slot; null for an empty one.
    StreamPlayerSlot *playerOf(int slotNumber) const { return slotPlayers.value(slotNumber); }
    int playerCount() const { return int(slotPlayers.size()); }
    ChannelSelectorDialog *openDialog() const { return dialog; }

    Q_INVOKABLE bool isFilled(int slotNumber) const { return _slotChannels.contains(slotNumber); }
    Q_INVOKABLE QString channelName(int slotNumber) const;
    Q_INVOKABLE bool hasAudio(int slotNumber) const { return _slotAudio.value(slotNumber, false); }
    // Whether a slot's top control ("statusBadge", "changeChannel" or "removeChannel") moves down clear
    // of the screen's back button, in a mirrored layout or not (multiview::backButtonCovers).
    Q_INVOKABLE bool clearsBackButton(int slotNumber, const QString &control, bool mirrored) const;

    // The empty slot's button and the "Change Channel" button: shows the channel selector for the slot.
    Q_INVOKABLE void _openChannelPicker(int slotNumber);
    Q_INVOKABLE void onRemove(int slotNumber);
    Q_INVOKABLE void onChange(int slotNumber) { _openChannelPicker(slotNumber); }
    Q_INVOKABLE void onToggleAudio(int slotNumber);
    Q_INVOKABLE void goBack();

    // The selector's pick for a slot: fills it (the sound rule of multiview::applyPickAudio) and closes
    // the selector that made the pick.
    void onChannelSelected(int slotNumber, const QJsonObject &row, ChannelSelectorDialog *from);

Q_SIGNALS:
    void slotsChanged();

private:
    // Brings the players in line with the two maps: keeps a slot's player while its identity key stays,
    // updates its address and volume, and replaces or disposes of the others.
    void syncSlots();
    void disposeSlot(int slotNumber);
    void disposeAll();

    QString layoutType;
    multiview::MultiViewProfile args;
    PlayerFactory makePlayer;
    QMap<int, QJsonObject> _slotChannels;
    QMap<int, bool> _slotAudio;
    QMap<int, StreamPlayerSlot *> slotPlayers;
    SlotPlayersModel *playerRows = nullptr;
    QPointer<ChannelSelectorDialog> dialog;
    int rev = 0;
    bool ended = false;
};

} // namespace qorvex
