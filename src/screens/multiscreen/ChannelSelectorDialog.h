#pragma once

#include "models/CatalogueRecord.h"
#include "platform/Overlay.h"
#include "screens/multiscreen/MultiViewRules.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>

#include <functional>

namespace qorvex {

class CategoryListModel;
class NavigationService;
class Preferences;
class StreamListModel;

// The dialog in which the user picks the live channel of a multi-view slot: the live categories on the
// left, the channels of the selected category in a grid on the right, with a filter by name. It loads its
// data every time it opens: the stored live record of the profile first (or the demo categories), else
// the gateway API or the Xtream-codes panel. Only the answer for the category now selected is shown. A
// tap on a channel hands its row, unchanged, to onChannelSelected, once; a locked channel asks for the
// parental PIN first. The screen that opened the dialog closes it after a pick.
class ChannelSelectorDialog : public Overlay
{
    Q_OBJECT
    Q_PROPERTY(QObject *categoriesModel READ categoriesModel CONSTANT)
    Q_PROPERTY(QObject *channelsModel READ channelsModel CONSTANT)
    Q_PROPERTY(bool isLoadingCategories READ isLoadingCategories NOTIFY loadingChanged)
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY loadingChanged)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY selectionChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY selectionChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextReset)
    Q_PROPERTY(bool showsNoChannels READ showsNoChannels NOTIFY channelsChanged)

public:
    using OnChannelSelected = std::function<void(const QJsonObject &row)>;

    ChannelSelectorDialog(const multiview::MultiViewProfile &profile, OnChannelSelected onChannelSelected,
                          NavigationService *navigation, QObject *parent = nullptr);
    ~ChannelSelectorDialog() override;

    QObject *categoriesModel() const;
    QObject *channelsModel() const;
    bool isLoadingCategories() const { return _isLoadingCategories; }
    bool isLoadingChannels() const { return _isLoadingChannels; }
    int selectedCategoryIndex() const { return _selectedCategory; }
    bool hasSelectedCategory() const { return _selectedCategory >= 0; }
    // "Search in " + the selected category's name + "..." (the text null for a category without one).
    QString searchHint() const;
    QString searchText() const { return _searchText; }
    bool showsNoChannels() const;
    const CategoryRecords &categories() const { return _categories; }
    const StreamRecords &channels() const { return _channels; }
    const StreamRecords &filteredChannels() const;
    bool isPicking() const { return picking; }

    // A tap on a category row (reloads it when it is already selected), on a channel tile, the search
    // field's changes and the close button.
    Q_INVOKABLE void selectCategory(int index);
    Q_INVOKABLE void _onChannelTap(int index);
    Q_INVOKABLE void _onSearchChanged(const QString &text);
    Q_INVOKABLE void closeWithoutPick();

    // The id a lock list names a channel row by: its `stream_id` as text, else the hash of its `url`.
    static QString lockId(const QJsonObject &row);

Q_SIGNALS:
    void loadingChanged();
    void selectionChanged();
    void channelsChanged();
    void searchTextReset();
    // A load or a pick finished its awaited steps (tests wait for it).
    void settled();

private:
    bool isOpen() const { return !isClosed(); }
    QCoro::Task<void> _loadCategories();
    QCoro::Task<void> _loadCategoriesFromRemote();
    void _autoSelectFirstCategory();
    QCoro::Task<void> _loadChannels(QString categoryId);
    QCoro::Task<void> _loadChannelsFromRemote(QString categoryId, quint64 load);
    void _updateChannelsList(const StreamRecords &list, quint64 load);
    QCoro::Task<void> pick(QJsonObject row);
    void setLoadingCategories(bool on);
    void setLoadingChannels(bool on);
    bool hasAccount() const;

    multiview::MultiViewProfile profile;
    OnChannelSelected onSelected;
    QPointer<NavigationService> nav;
    QSet<QString> lockedIds;

    CategoryRecords _categories;
    StreamRecords _channels;
    int _selectedCategory = -1;
    bool _isLoadingCategories = true;
    bool _isLoadingChannels = false;
    QString _searchText;
    CategoryListModel *categoryRows = nullptr;
    StreamListModel *_filteredChannels = nullptr;
    quint64 channelLoad = 0;
    bool picking = false;
};

} // namespace qorvex
