/*
 * Backs the settings grid: it builds the tiles, chooses the column count for the width, tracks the
 * hovered tile and pushes the pages reached from here. A tile is known by its index throughout,
 * which ties together its title, icon, colour, lock and tap. The view reports width, hover and
 * taps through the setters, and these signal only when the stored value really changes. Page
 * changes go through the navigation service and do nothing while there is none.
 */
#include "screens/settings/SettingsPage.h"

#include "l10n/AppLocalizations.h"
#include "l10n/Localization.h"
#include "models/ProfileArguments.h"
#include "platform/NavigationService.h"
#include "screens/home/HubTargets.h"
#include "screens/plans/UpgradeScreen.h"

namespace qorvex {

SettingsPage::SettingsPage(SettingsArguments arguments, QObject *parent)
    : Page(parent)
    , args(std::move(arguments))
{
    // menuItems reads the texts afresh on each call, so the signal is enough to bring in the new
    // language. With `this` as receiver the connection ends when the page is destroyed.
    connect(Localization::instance(), &Localization::languageChanged, this, &SettingsPage::itemsChanged);
}

QUrl SettingsPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/settings/SettingsView.qml"));
}

QString SettingsPage::title() const
{
    return AppLocalizations::current().settingsTitle();
}

QString SettingsPage::_iconColor(int index)
{
    // Blue, purple, teal, red, amber, green, brown, blue-grey, deep orange (the 500 shades).
    static const char *const palette[9] = {"#2196F3", "#9C27B0", "#009688", "#F44336", "#FFC107",
                                           "#4CAF50", "#795548", "#607D8B", "#FF5722"};
    // In C++ the remainder of a negative number is negative or zero, so 9 is added before the
    // second remainder: -1 becomes 8, the last colour. Index 9 wraps to 0, which gives the tenth
    // tile the first tile's blue.
    const int i = ((index % 9) + 9) % 9;
    return QString::fromLatin1(palette[i]);
}

QVariantList SettingsPage::menuItems() const
{
    const AppLocalizations &t = AppLocalizations::current();
    struct Entry
    {
        QString title;
        const char *icon;
    };
    // The order here sets each tile's index, so moving an entry also changes its colour and the
    // lock tested for it. More entries than kItemCount do not compile; fewer do, and leave tiles
    // with no title or icon.
    const Entry entries[kItemCount] = {
        {t.multiScreenItem(), "grid_view"},
        {t.epgSettingsItem(), "dvr"},
        {t.changeLanguageItem(), "language"},
        {QStringLiteral("Upgrade"), "workspace_premium"},
        {t.parentalControlItem(), "lock_person"},
        {t.playerSettingsItem(), "play_circle"},
        {t.profilesItem(), "location_history"},
        {t.notificationsItem(), "notifications_active"},
        {t.legalItem(), "gavel"},
        {t.supportCenterItem(), "support_agent"},
    };
    QVariantList out;
    for (int i = 0; i < kItemCount; ++i) {
        out.append(QVariantMap{{QStringLiteral("index"), i},
                               {QStringLiteral("title"), entries[i].title},
                               {QStringLiteral("icon"), QString::fromLatin1(entries[i].icon)},
                               {QStringLiteral("locked"), isLocked(i)},
                               {QStringLiteral("glow"), _iconColor(i)}});
    }
    return out;
}

// Tested from the widest down, with each limit belonging to the larger shape: 1300 gives four
// columns, 1299 three, 700 two and 699 one.
SettingsGridShape SettingsPage::gridShape(qreal width)
{
    if (width >= 1300)
        return {4, 1.5};
    if (width >= 1000)
        return {3, 1.5};
    if (width >= 700)
        return {2, 1.8};
    return {1, 2.2};
}

void SettingsPage::setGridWidth(qreal width)
{
    const SettingsGridShape next = gridShape(width);
    // Three and four columns share the ratio 1.5, so the columns must be compared as well: going
    // from 1250 to 1350 changes nothing else. Resizing within one range emits no signal.
    if (next.columns == shape.columns && qFuzzyCompare(next.aspectRatio, shape.aspectRatio))
        return;
    shape = next;
    Q_EMIT gridChanged();
}

void SettingsPage::_onHover(int index, bool entered)
{
    const int next = entered ? index : -1;
    if (next == hovered)
        return;
    hovered = next;
    Q_EMIT hoveredIndexChanged();
}

void SettingsPage::_onTileTap(int index)
{
    // The range is tested first, so isLocked is never asked about an index outside the grid.
    if (index < 0 || index >= kItemCount || isLocked(index))
        return;
    ToMultipleScreens();
}

QVariantMap SettingsPage::chooserArguments() const
{
    QVariantMap map;
    putIfGiven(map, QStringLiteral("username"), args.username);
    putIfGiven(map, QStringLiteral("password"), args.password);
    putIfGiven(map, QStringLiteral("serverUrl"), args.serverUrl);
    map.insert(QStringLiteral("isDemo"), args.isDemo);
    map.insert(QStringLiteral("profileId"), args.profileId);
    map.insert(QStringLiteral("isGateway"), args.isGateway);
    return map;
}

void SettingsPage::ToMultipleScreens()
{
    if (navigation())
        navigation()->push(makeScreenSelectionPage(chooserArguments()), {Transition::Fade});
}

void SettingsPage::ToUpgrade()
{
    // The screen is constructed only when there is a navigation service to push it to.
    if (navigation())
        navigation()->push(new UpgradeScreen(), {Transition::Fade});
}

void SettingsPage::goBack()
{
    if (navigation())
        navigation()->goBack();
}

} // namespace qorvex
