/*
 * Lets the user choose a live channel: categories, the channels of the chosen category, a text
 * filter, and a PIN question for locked channels. Loading starts in the constructor, and the first
 * category is selected by itself once categories arrive. Categories and channels each come from
 * the local service first and, if that throws, from the gateway or the panel. Channel loads are
 * numbered so that late answers can be told from current ones. Each coroutine checks after a wait
 * that the dialog still exists before it uses it.
 */
#include "screens/multiscreen/ChannelSelectorDialog.h"

#include "models/AccountKey.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/livetv/BrowserModels.h"
#include "services/ApiService.h"
#include "services/LiveTVLocalService.h"
#include "services/LockedItems.h"
#include "services/XtreamClient.h"
#include "ui/ParentalPinDialog.h"

#include <QJsonArray>

namespace qorvex {

namespace {

const QString kRemoteFailure = QStringLiteral("Failed remote fetch");

QString errorText(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

} // namespace

ChannelSelectorDialog::ChannelSelectorDialog(const multiview::MultiViewProfile &p, OnChannelSelected onChannelSelected,
                                             NavigationService *navigation, QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/screens/multiscreen/ChannelSelectorView.qml")), Kind::Dialog, true, parent)
    , profile(p)
    , onSelected(std::move(onChannelSelected))
    , nav(navigation)
    , categoryRows(new CategoryListModel({}, this))
    , _filteredChannels(new StreamListModel(QStringLiteral("Unknown"), {QLatin1StringView("stream_icon")}, this))
{
    categoryRows->setTitleFallback(QStringLiteral("Unknown"));
    // Read before any tap can come: a pick never runs ahead of the lock list.
    lockedIds = locked::loadLockedChannels(Preferences::instance(), profile.profileId);
    // The coroutine runs up to its first real wait inside this constructor and then goes on alone,
    // so the members it uses must be set before this line.
    auto loading = _loadCategories();
    Q_UNUSED(loading);
}

ChannelSelectorDialog::~ChannelSelectorDialog() = default;

QObject *ChannelSelectorDialog::categoriesModel() const
{
    return categoryRows;
}

QObject *ChannelSelectorDialog::channelsModel() const
{
    return _filteredChannels;
}

const StreamRecords &ChannelSelectorDialog::filteredChannels() const
{
    return _filteredChannels->records();
}

QString ChannelSelectorDialog::searchHint() const
{
    // No category is selected yet, and the negative index must not reach at(). With a category
    // named "Sports" the hint is "Search in Sports...".
    if (_selectedCategory < 0)
        return {};
    const QJsonValue name = _categories.at(_selectedCategory).fields.value(QLatin1StringView("category_name"));
    return QStringLiteral("Search in ") + recordValueText(name, QStringLiteral("null")) + QStringLiteral("...");
}

bool ChannelSelectorDialog::showsNoChannels() const
{
    // The loading flag is part of the test because the list is emptied at the start of each load;
    // without it the notice would appear during the wait.
    return _selectedCategory >= 0 && !_isLoadingChannels && _filteredChannels->count() == 0;
}

bool ChannelSelectorDialog::hasAccount() const
{
    // The panel requests dereference these three optionals, so the remote loaders must ask this
    // first.
    return profile.serverUrl && profile.username && profile.password;
}

void ChannelSelectorDialog::setLoadingCategories(bool on)
{
    if (_isLoadingCategories == on)
        return;
    _isLoadingCategories = on;
    Q_EMIT loadingChanged();
}

void ChannelSelectorDialog::setLoadingChannels(bool on)
{
    if (_isLoadingChannels == on)
        return;
    _isLoadingChannels = on;
    Q_EMIT loadingChanged();
    // showsNoChannels() depends on this flag too, so the channel signal has to follow a change of
    // it.
    Q_EMIT channelsChanged();
}

QString ChannelSelectorDialog::lockId(const QJsonObject &row)
{
    const QJsonValue id = row.value(QLatin1StringView("stream_id"));
    // The address stands in only when `stream_id` is missing or null. pick() looks the result up
    // in the lock list, so a change to this rule changes which channels ask for the PIN.
    if (!id.isUndefined() && !id.isNull())
        return recordValueText(id);
    return stableTextId(recordText(row, {QLatin1StringView("url")}));
}

// ---- categories ----

QCoro::Task<void> ChannelSelectorDialog::_loadCategories()
{
    QPointer<ChannelSelectorDialog> self(this);
    QString failure;
    bool failed = false;
    try {
        auto fetching = LiveTVLocalService::fetchLiveCategoriesWithLocal(profile.profileId, profile.isDemo, {}, {}, {});
        CategoryRecords result = co_await std::move(fetching);
        // A dialog closed during the wait takes no rows and starts no channel load.
        if (!self || !self->isOpen())
            co_return;
        _categories = std::move(result);
        categoryRows->setCategories(_categories);
        setLoadingCategories(false);
        _autoSelectFirstCategory();
    } catch (const std::exception &e) {
        // The failure is only noted here, since C++ does not allow co_await inside a catch
        // handler; the fallback runs after the block.
        failed = true;
        failure = errorText(e);
    }
    if (failed) {
        logLine(lcCatalogue(), QStringLiteral("Local fetch failed: ") + failure + QStringLiteral(". Using fallback."));
        auto remote = _loadCategoriesFromRemote();
        co_await std::move(remote);
    }
    if (self)
        Q_EMIT self->settled();
}

QCoro::Task<void> ChannelSelectorDialog::_loadCategoriesFromRemote()
{
    QPointer<ChannelSelectorDialog> self(this);
    // Without an account there is nothing to ask, so loading ends and the list stays as it is.
    if (!hasAccount()) {
        if (isOpen())
            setLoadingCategories(false);
        co_return;
    }
    // The copy lives in the coroutine frame and stays valid through the wait, even if the dialog
    // is destroyed.
    const multiview::MultiViewProfile p = profile;
    try {
        CategoryRecords result;
        if (p.isGateway) {
            // The gateway request takes no account arguments, so the credentials are set just
            // before it.
            ApiService::setUserCredentials(p.username, p.password);
            auto fetching = ApiService::getCategories(QStringLiteral("live"));
            const QJsonArray rows = co_await std::move(fetching);
            // A row that is not a JSON object becomes a record with empty fields rather than being
            // skipped, so positions match the answer.
            for (const QJsonValue &row : rows)
                result.append(CategoryRecord{row.toObject(), std::nullopt, nullptr});
        } else {
            auto fetching = XtreamClient::fetchList({*p.serverUrl, *p.username, *p.password},
                                                    XtreamAction::LiveCategories, QString(), kRemoteFailure);
            const QList<QJsonObject> rows = co_await std::move(fetching);
            for (const QJsonObject &row : rows)
                result.append(CategoryRecord{row, std::nullopt, nullptr});
        }
        if (!self || !self->isOpen())
            co_return;
        _categories = std::move(result);
        categoryRows->setCategories(_categories);
        setLoadingCategories(false);
        _autoSelectFirstCategory();
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Remote fetch failed: ") + errorText(e));
        // This may run after the dialog has gone, so the member is reached through the guard.
        if (self && self->isOpen())
            self->setLoadingCategories(false);
    }
}

void ChannelSelectorDialog::_autoSelectFirstCategory()
{
    // A choice already made is kept; the first category is taken only while nothing is selected.
    if (_categories.isEmpty() || _selectedCategory >= 0)
        return;
    selectCategory(0);
}

void ChannelSelectorDialog::selectCategory(int index)
{
    // Later code indexes `_categories` with the stored value, so an index out of range must stop
    // here. Choosing the current category again is allowed and loads its channels afresh.
    if (!isOpen() || index < 0 || index >= _categories.size())
        return;
    _selectedCategory = index;
    categoryRows->setSelectedRow(index);
    Q_EMIT selectionChanged();
    auto loading = _loadChannels(_categories.at(index).idText());
    Q_UNUSED(loading);
}

// ---- channels ----

QCoro::Task<void> ChannelSelectorDialog::_loadChannels(QString categoryId)
{
    QPointer<ChannelSelectorDialog> self(this);
    // Each load takes the next number. If category A starts load 1 and B then starts load 2, A's
    // late answer still carries 1, differs from channelLoad and is dropped.
    const quint64 load = ++channelLoad;
    // Both lists are emptied before the wait, so neither the view nor a search can use rows of the
    // previous category.
    _channels.clear();
    _filteredChannels->setRecords({});
    _searchText.clear();
    Q_EMIT searchTextReset();
    setLoadingChannels(true);
    // Needed besides the setter, which stays silent when an earlier load has already set the flag.
    Q_EMIT channelsChanged();
    bool failed = false;
    try {
        auto fetching = LiveTVLocalService::fetchChannelsByCategoryWithLocal(profile.profileId, categoryId,
                                                                             profile.isDemo, {}, {}, {});
        const StreamRecords result = co_await std::move(fetching);
        if (!self)
            co_return;
        _updateChannelsList(result, load);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        // The fallback keeps the number of the load it belongs to; a new one would make an
        // outdated request look current.
        auto remote = _loadChannelsFromRemote(categoryId, load);
        co_await std::move(remote);
    }
    // Emitted for an outdated load as well, so it tells that one load has ended, not that the
    // newest has.
    if (self)
        Q_EMIT self->settled();
}

QCoro::Task<void> ChannelSelectorDialog::_loadChannelsFromRemote(QString categoryId, quint64 load)
{
    QPointer<ChannelSelectorDialog> self(this);
    if (!hasAccount()) {
        // The number is compared here too: an outdated load must not end the loading state of the
        // one that replaced it.
        if (isOpen() && load == channelLoad)
            setLoadingChannels(false);
        co_return;
    }
    const multiview::MultiViewProfile p = profile;
    try {
        StreamRecords result;
        if (p.isGateway) {
            ApiService::setUserCredentials(p.username, p.password);
            auto fetching = ApiService::getStreams(QStringLiteral("live"), categoryId);
            const QJsonArray rows = co_await std::move(fetching);
            // Kept as the gateway sends them (address under `url`, picture under `logo`).
            for (const QJsonValue &row : rows)
                result.append(StreamRecord(row.toObject()));
        } else {
            auto fetching = XtreamClient::fetchList({*p.serverUrl, *p.username, *p.password},
                                                    XtreamAction::LiveStreams, categoryId, kRemoteFailure);
            const QList<QJsonObject> rows = co_await std::move(fetching);
            for (const QJsonObject &row : rows)
                result.append(StreamRecord(row));
        }
        if (!self)
            co_return;
        _updateChannelsList(result, load);
    } catch (const std::exception &) {
        // As on success, a failure changes the loading state only if its load is still the current
        // one.
        if (self && self->isOpen() && load == self->channelLoad)
            self->setLoadingChannels(false);
    }
}

void ChannelSelectorDialog::_updateChannelsList(const StreamRecords &list, quint64 load)
{
    // An answer for a category the user has left is dropped.
    if (!isOpen() || load != channelLoad)
        return;
    _channels = list;
    _filteredChannels->setRecords(_channels);
    setLoadingChannels(false);
    Q_EMIT channelsChanged();
}

void ChannelSelectorDialog::_onSearchChanged(const QString &text)
{
    _searchText = text;
    if (text.isEmpty()) {
        // Filtering starts from the full list and not from the shown rows, so shortening or
        // clearing the text brings channels back.
        _filteredChannels->setRecords(_channels);
    } else {
        // The key is lowered once, before the loop, and the rows are matched against that form.
        const QString key = text.toLower();
        StreamRecords shown;
        for (const StreamRecord &row : std::as_const(_channels)) {
            if (row.nameContains(key))
                shown.append(row);
        }
        _filteredChannels->setRecords(shown);
    }
    Q_EMIT channelsChanged();
}

// ---- picking and closing ----

void ChannelSelectorDialog::_onChannelTap(int index)
{
    // The index counts the shown rows: if a search leaves 2 of 50 channels, index 1 is the second
    // match, not the second channel of the category.
    const StreamRecords &shown = _filteredChannels->records();
    if (!isOpen() || picking || index < 0 || index >= shown.size())
        return;
    // The row is passed by value, so a later change of the list cannot alter the channel while the
    // PIN is being asked.
    auto picked = pick(shown.at(index).toJson());
    Q_UNUSED(picked);
}

QCoro::Task<void> ChannelSelectorDialog::pick(QJsonObject row)
{
    QPointer<ChannelSelectorDialog> self(this);
    // Set before the first wait, so a second tap or closeWithoutPick() does nothing while the PIN
    // is open. It is cleared when no pick results; after a completed pick it stays set, so the
    // callback runs at most once.
    picking = true;
    if (lockedIds.contains(lockId(row))) {
        // The PIN cannot be asked without a navigation service, so a locked channel is then not
        // handed out.
        if (!nav) {
            picking = false;
            co_return;
        }
        const QString name = recordText(row, {QLatin1StringView("name")}, QStringLiteral("Unknown"));
        auto asking = ParentalPinDialog::checkParentalPin(name, *nav, Preferences::instance());
        const bool allowed = co_await std::move(asking);
        // If the dialog was closed while the PIN was open, even a right PIN selects nothing.
        if (!self || !self->isOpen())
            co_return;
        if (!allowed) {
            picking = false;
            Q_EMIT settled();
            co_return;
        }
    }
    if (onSelected)
        onSelected(row);
    // The callback may destroy this dialog, so the guard is tested again before the signal.
    if (self)
        Q_EMIT self->settled();
}

void ChannelSelectorDialog::closeWithoutPick()
{
    // While a pick is under way the request to close is ignored, so the PIN answer still finds the
    // dialog open.
    if (isClosed() || picking)
        return;
    close();
}

} // namespace qorvex
