#pragma once

#include "models/CatalogueRecord.h"
#include "screens/livetv/BrowserKeys.h"
#include "screens/livetv/BrowserModels.h"
#include "screens/livetv/BrowserPage.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace qorvex {

class BrowserCatalogue;
struct NavOptions;

// The window behind a poster browser's content.
enum class BrowserBackdrop {
    // A dark diagonal gradient, a blue glow partly beyond the top right corner and a purple one partly
    // beyond the bottom left corner.
    DiagonalGradient,
    // The background colour, a blurred blue glow at the top left and a purple one at the bottom right.
    PlainWithGlows,
};

// What one kind of poster browser (films, series) shows and does differently from the other; everything
// else is PosterBrowser's.
struct PosterBrowserTraits
{
    BrowserBackdrop backdrop = BrowserBackdrop::DiagonalGradient;
    QString title;         // the left panel's title
    QString searchHint;    // the search field's hint
    QString categoryIcon;  // the icon before a category's name: "film" or "tv" (drawn filled or outlined)
    QString noResultsText; // the search view when a search found nothing
    std::function<QString()> placeholderText; // the search view before a search
    // The search view's states without results show a symbol (a magnifying glass, struck through when
    // nothing was found) in place of their texts.
    bool searchStateSymbols = false;
    // A card's column, its title included, is aligned to the start of the cell (else centred).
    bool cardStartAligned = false;
    browser_keys::PosterSearchKeys searchKeys;
    // The search field's text turns the search view on (not empty) and off (empty); else only the
    // field's focus turns it on.
    bool textTogglesSearchMode = false;
    // A tap on a category gives the category list the focus.
    bool categoryTapTakesFocus = false;
    // A result card has the focused look only while the results hold the focus.
    bool resultLookNeedsFocus = false;
    // The pointer entering a result card selects it and gives the results the focus.
    bool resultHoverSelects = false;
    // A spinner stands in for the grid while a category loads (else the grid keeps what it shows).
    bool spinnerWhileLoading = true;
    // Category entries, in vertical design units: drawn height, space between, and the part of the
    // window height the scroll toward the middle leaves out.
    double categoryRowHeight = 47;
    double categorySpacing = 2;
    double categoryScrollInset = 0;
    // The search results' distance from the top of the search view (vertical design units).
    double resultsTopInset = 0;
    CardRules cards;
};

// What opening one item does, as a kind of browser decides it: the PIN first when asked, then either a
// page at once or, after the information was fetched, a page made from it. The page is pushed only while
// the browser is still the top page.
struct OpenPlan
{
    bool askPin = false;
    QString pinName;
    std::function<Page *()> page;                        // the page at once (null: none)
    std::function<QCoro::Task<QJsonObject>()> fetch;     // the information (when page is null)
    std::function<Page *(QJsonObject)> pageWithInfo;     // the page made from the information
    bool noTransition = true;                            // pushed without a page transition
    bool allowDuplicate = true;                          // also over a page of the same kind
};

// The films and series browsers: the category panel beside a grid of poster cards three to a row (or
// the search view), worked with the mouse or like a set-top box. This class holds the state both share
// (focused pane and look, selections, search mode, the typed text, the models) and every decision on
// keys, pointer and scrolling; a kind of browser gives its differences as PosterBrowserTraits and
// implements the hooks that reach its catalogue and open an item.
class PosterBrowser : public BrowserPage
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QObject *itemsModel READ itemsModel CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
    Q_PROPERTY(QString categoryIcon READ categoryIcon CONSTANT)
    Q_PROPERTY(QString noResultsText READ noResultsText CONSTANT)
    Q_PROPERTY(QString placeholderText READ placeholderText CONSTANT)
    Q_PROPERTY(bool searchStateSymbols READ searchStateSymbols CONSTANT)
    Q_PROPERTY(bool cardStartAligned READ cardStartAligned CONSTANT)
    Q_PROPERTY(Backdrop backdrop READ backdrop CONSTANT)
    Q_PROPERTY(double categoryRowHeight READ categoryRowHeight CONSTANT)
    Q_PROPERTY(double categorySpacing READ categorySpacing CONSTANT)
    Q_PROPERTY(double resultsTopInset READ resultsTopInset CONSTANT)
    Q_PROPERTY(bool isDemo READ isDemo CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(int selectedSearchIndex READ selectedSearchIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool resultLookNeedsFocus READ resultLookNeedsFocus CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool showsLoadingSpinner READ showsLoadingSpinner NOTIFY loadingChanged)

public:
    // The items that can hold the keyboard focus.
    enum Pane { CategoriesPane, GridPane, SearchFieldPane, ResultsPane };
    Q_ENUM(Pane)
    // What the search view shows.
    enum SearchViewState { SearchLoading, SearchNoResults, SearchResults, SearchPlaceholder };
    Q_ENUM(SearchViewState)
    // BrowserBackdrop, for the view.
    enum Backdrop { DiagonalGradient = int(BrowserBackdrop::DiagonalGradient), PlainWithGlows = int(BrowserBackdrop::PlainWithGlows) };
    Q_ENUM(Backdrop)

    static constexpr int kColumns = 3;

    PosterBrowser(PosterBrowserTraits traits, bool isDemo, QObject *parent = nullptr);
    ~PosterBrowser() override;

    QObject *itemsModel() const;
    const StreamRecords &items() const;
    const StreamRecords &searchResults() const;
    QString title() const { return rules.title; }
    QString searchHint() const { return rules.searchHint; }
    QString categoryIcon() const { return rules.categoryIcon; }
    QString noResultsText() const { return rules.noResultsText; }
    QString placeholderText() const { return rules.placeholderText ? rules.placeholderText() : QString(); }
    bool searchStateSymbols() const { return rules.searchStateSymbols; }
    bool cardStartAligned() const { return rules.cardStartAligned; }
    Backdrop backdrop() const { return Backdrop(int(rules.backdrop)); }
    double categoryRowHeight() const { return rules.categoryRowHeight; }
    double categorySpacing() const { return rules.categorySpacing; }
    double resultsTopInset() const { return rules.resultsTopInset; }
    bool isDemo() const { return demo; }
    QString selectedCategoryId() const override { return selectedCategory; }
    int selectedIndex() const { return _selectedIndex; }
    int selectedSearchIndex() const { return _selectedSearchIndex; }
    int focusPane() const override { return pane; }
    bool isCategoriesFocused() const override { return _isCategoriesFocused; }
    bool resultLookNeedsFocus() const { return rules.resultLookNeedsFocus; }
    bool isLoading() const { return loading; }
    bool showsLoadingSpinner() const { return loading && rules.spinnerWhileLoading; }
    int searchViewState() const override;
    // The cards the user sees: those of the grid (none while the search view or the spinner stands in
    // its place) and those of the search results (none while the search view shows no cards). The keys
    // reach no other card.
    int shownItems() const;
    int shownResults() const;

    // Key-down events of the category list, the grid and the search results (qtKey a Qt::Key, mirrored
    // in the Arabic layout); true when the key is consumed. Repeats of a held key are never consumed.
    Q_INVOKABLE bool categoryKey(int qtKey, bool isRepeat);
    Q_INVOKABLE bool gridKey(int qtKey, bool isRepeat);
    Q_INVOKABLE bool searchResultsKey(int qtKey, bool isRepeat);
    // Key-down events of the search field: Down goes into the search results only while they are shown,
    // and outside search mode into the grid's selected card while the grid shows cards; every other key
    // is the field's.
    Q_INVOKABLE bool searchFieldKey(int qtKey, bool isRepeat);

    // Pointer and clicks.
    Q_INVOKABLE void categoryTapped(int row);
    Q_INVOKABLE void cardHovered(int index);
    Q_INVOKABLE void cardClicked(int index);
    Q_INVOKABLE void resultHovered(int index);
    Q_INVOKABLE void resultClicked(int index);
    // The view tells which item took the keyboard focus.
    Q_INVOKABLE void paneFocused(int pane);

    // The search field: a change the user made, and leaving the search (the close button).
    Q_INVOKABLE void searchTextEdited(const QString &text);
    Q_INVOKABLE void _cancelSearch();

    // Scroll offsets: the grid row of the selection (rowPitch the row's real extent) and a category
    // entry (verticalScale the design scale of vertical sizes).
    Q_INVOKABLE double gridScrollTarget(double rowPitch, double windowHeight, double maxExtent) const;
    Q_INVOKABLE double categoryScrollTarget(int row, double verticalScale, double windowHeight, double maxExtent) const;

Q_SIGNALS:
    // The view scrolls (the category list to an entry, categoryScrollRequested): the grid to the selected
    // row, either back to its start (each after the next frame).
    void gridScrollRequested();
    void gridScrollReset();
    void categoryScrollReset();
    // An open has ended: a page was pushed, or nothing was (PIN cancelled, a failure, the browser no
    // longer the top page when the information came).
    void openFinished();

protected:
    // The catalogue this browser shows (owned by the kind of browser, alive as long as the page).
    void attachCatalogue(BrowserCatalogue &catalogue);
    // Starts the catalogue's first load (after the kind of browser read its locked lists).
    void startCatalogue();

    // --- the hooks of a kind of browser
    // What opening the item does; may throw (the failure is reported by openFailed).
    virtual OpenPlan planOpen(const StreamRecord &item) = 0;
    // Reports a failed open (the kind's snackbar and console line).
    virtual void openFailed(const QString &error) = 0;

public:
    // Opens an item of the grid or of the search results (a tap or Enter); a tap while an open is in
    // flight is ignored, as is one while the browser is not shown.
    QCoro::Task<void> openEntry(StreamRecord item);

private:
    void applyOutcome(const KeyOutcome &outcome, bool inResults);
    void chooseCategory(int row);
    void setPane(Pane next);
    void setCategoriesFocused(bool on);
    void setSelectedIndex(int index);
    void setSelectedSearchIndex(int index);
    void openItem(const StreamRecord &item);
    void showSelectedCategory(const QString &categoryId);
    void showSearchState();
    bool pushOver(Page *page, const OpenPlan &plan);

    PosterBrowserTraits rules;
    BrowserCatalogue *data = nullptr;
    bool demo = false;
    std::unique_ptr<StreamListModel> grid;

    QString selectedCategory;
    int _selectedIndex = 0;
    int _selectedSearchIndex = 0;
    Pane pane = CategoriesPane;
    bool _isCategoriesFocused = true;
    bool loading = false;
};

} // namespace qorvex
