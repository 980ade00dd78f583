#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qorvex {

// The decisions of the multi-view screen that need no player and no view: which slots a layout has, how
// a slot's picture fits, which address a channel row plays and whose sound is on after a pick.
namespace multiview {

// The account values a slot's address is built from, as the screen received them (a value that was not
// given stays std::nullopt).
struct SlotAccount
{
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    bool isGateway = false;
};

// The profile values the settings page hands to the layout chooser, which hands them on unchanged to
// the multi-view screen and its channel selector.
struct MultiViewProfile
{
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> serverUrl;
    bool isDemo = false;
    QString profileId;
    bool isGateway = false;

    // From the chooser's arguments (username, password, serverUrl, isDemo, profileId, isGateway); a text
    // that is absent or null stays std::nullopt.
    static MultiViewProfile fromArguments(const QVariantMap &arguments);
    SlotAccount account() const { return {serverUrl, username, password, isGateway}; }
};

enum class Fit {
    Contain, // the whole picture, black bars where the shapes differ
    Cover,   // the whole slot, the picture cut where the shapes differ
};

// The slot numbers of a layout type: "vertical" and "horizontal" 1 and 2, "grid" 1 to 4, any other
// text 1 alone.
QList<int> slotsForType(const QString &type);
// The columns and rows the slots are laid out in (slot n at position n - 1, row by row).
int columnsForType(const QString &type);
int rowsForType(const QString &type);
// Contain for "vertical", Cover for every other type.
Fit fitForType(const QString &type);

// The name a filled slot shows: the row's `name`, else the text of its `stream_id`.
QString slotName(const QJsonObject &row);
// The slot's identity: the text of the row's `stream_id`, "null" when it has none.
QString slotId(const QJsonObject &row);
// The address a slot plays: the row's own `stream_url` or `url` (the first that is not empty), else the
// panel's multi-view form (server URL without one trailing "/", "http://" when it names no scheme,
// "/live/user/password/id.m3u8", an absent value written as "null"); a gateway profile's address goes
// through the stream proxy.
QString slotAddress(const QJsonObject &row, const SlotAccount &account);

// The side of its slot a top control keeps in every language (the slot's controls are never mirrored):
// the status badge and "Change Channel" at the left, "Remove Channel" at the right.
enum class SlotSide { Left, Right };

// Whether the screen's back button lies over the top control on that side of a slot, which then moves
// down clear of it. The button stands at the screen's top corner on the start side (the left one, the
// right one in a mirrored layout), where slot 1 stands in every layout: it covers slot 1's left
// controls in a left-to-right layout and its right control in a mirrored one, nothing of other slots.
bool backButtonCovers(int slot, SlotSide side, bool mirrored);

// The sound map after a channel is picked for a slot: the first pick while no slot has an entry plays
// with sound, every other pick (a re-pick of the sounding slot included) is muted.
void applyPickAudio(QMap<int, bool> &audio, int slot);

} // namespace multiview

} // namespace qorvex
