/*
 * Keeps two maps per slot, the picked channel row and the sound flag, and derives the players from
 * them. A pick, a removal or a sound switch edits the maps and then calls syncSlots, which makes,
 * updates or disposes of players and raises the revision the view's bindings follow. The row model
 * mirrors the living players, so both change together in syncSlots and disposeSlot. Once
 * disposeAll has set the ended flag, pickers, picks, removals and sound switches are ignored.
 */
#include "screens/multiscreen/MultiScreenLayout.h"

#include "platform/NavigationService.h"
#include "screens/multiscreen/ChannelSelectorDialog.h"

namespace qorvex {

// ---- players model ----

void SlotPlayersModel::add(int slotNumber, StreamPlayerSlot *player)
{
    // The announced range is the index the new row will get: with two rows present it is 2 to 2.
    // It must be announced before the list changes, as the model contract of Qt demands.
    beginInsertRows({}, int(rows.size()), int(rows.size()));
    rows.append({slotNumber, player});
    endInsertRows();
    Q_EMIT countChanged();
}

void SlotPlayersModel::remove(StreamPlayerSlot *player)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).second == player) {
            beginRemoveRows({}, int(i), int(i));
            rows.removeAt(i);
            endRemoveRows();
            Q_EMIT countChanged();
            return;
        }
    }
}

int SlotPlayersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant SlotPlayersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const auto &row = rows.at(index.row());
    if (role == SlotNumberRole)
        return row.first;
    // Handed out as a plain QObject pointer, which QML can bind to; the model does not own the
    // player.
    if (role == PlayerRole)
        return QVariant::fromValue<QObject *>(row.second);
    return {};
}

QHash<int, QByteArray> SlotPlayersModel::roleNames() const
{
    return {{SlotNumberRole, "slotNumber"}, {PlayerRole, "player"}};
}

// ---- screen ----

MultiScreenLayout::MultiScreenLayout(const QString &type, const multiview::MultiViewProfile &profile,
                                     PlayerFactory factory, QObject *parent)
    : Page(parent)
    , layoutType(type)
    , args(profile)
    , makePlayer(std::move(factory))
    , playerRows(new SlotPlayersModel(this))
{
    // Players stop when the page is left, not only when it is destroyed; the destructor's second
    // call then returns at once.
    connect(this, &Page::leaving, this, &MultiScreenLayout::disposeAll);
}

MultiScreenLayout::~MultiScreenLayout()
{
    disposeAll();
}

QUrl MultiScreenLayout::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/multiscreen/MultiScreenView.qml"));
}

QVariantList MultiScreenLayout::slotNumbers() const
{
    QVariantList out;
    for (int n : multiview::slotsForType(layoutType))
        out.append(n);
    return out;
}

QString MultiScreenLayout::channelName(int slotNumber) const
{
    const auto it = _slotChannels.constFind(slotNumber);
    return it == _slotChannels.cend() ? QString() : multiview::slotName(*it);
}

bool MultiScreenLayout::clearsBackButton(int slotNumber, const QString &control, bool mirrored) const
{
    using multiview::SlotSide;
    SlotSide side;
    if (control == QLatin1String("statusBadge") || control == QLatin1String("changeChannel"))
        side = SlotSide::Left;
    else if (control == QLatin1String("removeChannel"))
        side = SlotSide::Right;
    else
        return false;
    // Unmirrored, this holds for the badge and the change button of slot 1; mirrored, for its
    // remove button. An unknown control name or a slot outside the layout gives false.
    return multiview::slotsForType(layoutType).contains(slotNumber) && multiview::backButtonCovers(slotNumber, side, mirrored);
}

void MultiScreenLayout::_openChannelPicker(int slotNumber)
{
    if (ended || !navigation() || !multiview::slotsForType(layoutType).contains(slotNumber))
        return;
    // One selector at a time: a second press while one is open does nothing.
    if (dialog && !dialog->isClosed())
        return;
    QPointer<MultiScreenLayout> self(this);
    // The callback needs the selector's own pointer, which exists only after the constructor
    // returns. The shared holder is filled right afterwards, and its QPointer turns null if the
    // selector is deleted first. The page is held the same way, as the selector is not its child.
    auto holder = std::make_shared<QPointer<ChannelSelectorDialog>>();
    auto *selector = new ChannelSelectorDialog(
        args,
        [self, slotNumber, holder](const QJsonObject &row) {
            if (self)
                self->onChannelSelected(slotNumber, row, holder->data());
        },
        navigation());
    *holder = selector;
    dialog = selector;
    navigation()->openOverlay(selector);
}

void MultiScreenLayout::onChannelSelected(int slotNumber, const QJsonObject &row, ChannelSelectorDialog *from)
{
    if (ended)
        return;
    _slotChannels.insert(slotNumber, row);
    multiview::applyPickAudio(_slotAudio, slotNumber);
    syncSlots();
    // Closed by its identity, once: whatever lies above or below it stays.
    if (from && !from->isClosed()) {
        if (navigation())
            navigation()->closeOverlay(from);
        else
            from->close();
    }
}

void MultiScreenLayout::onRemove(int slotNumber)
{
    if (ended || !_slotChannels.contains(slotNumber))
        return;
    _slotChannels.remove(slotNumber);
    // Dropping the entry, not just setting it to false, lets the map become empty again, so the
    // next pick after the last removal starts with sound.
    _slotAudio.remove(slotNumber);
    syncSlots();
}

void MultiScreenLayout::onToggleAudio(int slotNumber)
{
    if (ended || !_slotChannels.contains(slotNumber))
        return;
    _slotAudio.insert(slotNumber, !_slotAudio.value(slotNumber, false));
    syncSlots();
}

void MultiScreenLayout::goBack()
{
    if (navigation())
        navigation()->goBack();
}

// Walks the slots of the layout, so the maps may be edited freely as long as this runs afterwards.
void MultiScreenLayout::syncSlots()
{
    const multiview::SlotAccount account = args.account();
    const multiview::Fit fit = multiview::fitForType(layoutType);
    for (int n : multiview::slotsForType(layoutType)) {
        const auto channel = _slotChannels.constFind(n);
        if (channel == _slotChannels.cend()) {
            disposeSlot(n);
            continue;
        }
        const QString key = multiview::slotId(*channel);
        const QString address = multiview::slotAddress(*channel, account);
        // A slot without a sound entry counts as muted.
        const bool muted = !_slotAudio.value(n, false);
        StreamPlayerSlot *current = slotPlayers.value(n);
        // The key comes from the channel's id alone, so a changed address or sound flag reaches
        // the running player without replacing it.
        if (current && current->identityKey() == key) {
            current->update(address, muted);
            continue;
        }
        // Another channel: the old player goes before the new one is made (never more than one per slot).
        disposeSlot(n);
        auto *made = new StreamPlayerSlot(key, address, muted, fit, makePlayer, this);
        slotPlayers.insert(n, made);
        playerRows->add(n, made);
    }
    // Raised after the loop, so that bindings woken by the signal read maps and players that
    // already agree.
    ++rev;
    Q_EMIT slotsChanged();
}

void MultiScreenLayout::disposeSlot(int slotNumber)
{
    // Taken out of the map first, so a repeated call for the slot finds nothing and returns.
    StreamPlayerSlot *gone = slotPlayers.take(slotNumber);
    if (!gone)
        return;
    // The view's item lets go of the player first; its renderer frees the render context on the render
    // thread before the core goes (the renderer holds a share of the core until then).
    playerRows->remove(gone);
    gone->dispose();
    // Deletion waits for the event loop, so calls still running on the player can return first.
    gone->deleteLater();
}

void MultiScreenLayout::disposeAll()
{
    if (ended)
        return;
    // Set before the selector is closed, so a pick arriving from here on cannot make a new player.
    ended = true;
    if (dialog && !dialog->isClosed() && navigation())
        navigation()->closeOverlay(dialog);
    // A copy of the keys, because disposeSlot removes entries from the map during the loop.
    const QList<int> filled = slotPlayers.keys();
    for (int n : filled)
        disposeSlot(n);
}

} // namespace qorvex
