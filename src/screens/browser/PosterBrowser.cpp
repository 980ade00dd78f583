/*
 * Drives a screen with a category list, a poster grid and a search, turning keys, pointer events
 * and catalogue signals into model contents, two highlight indices and a focused pane. Catalogue
 * signals refill the models; keys go through browser_keys, whose KeyOutcome is mostly carried out
 * by applyOutcome, while pointer handlers call the setters directly. Keys and clicks that open an
 * item end in openEntry, a coroutine that may ask for the PIN and fetch information before it
 * pushes a page. attachCatalogue has to run before startCatalogue, which does nothing without a
 * catalogue.
 */
#include "screens/browser/PosterBrowser.h"

#include "l10n/Localization.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "services/catalogue/BrowserCatalogue.h"
#include "ui/ParentalPinDialog.h"

#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace qorvex {

namespace {

bool mirrored()
{
    // Counts as left to right while no Localization instance exists.
    return Localization::instance() && Localization::instance()->isRightToLeft();
}

// Runs fire-and-forget work whose result nobody waits for.
void start(QCoro::Task<void> &&task)
{
    // A QCoro coroutine starts running when it is called, so the work is already under way here;
    // dropping the task does not stop it.
    Q_UNUSED(task);
}

} // namespace

PosterBrowser::PosterBrowser(PosterBrowserTraits traits, bool isDemo, QObject *parent)
    : BrowserPage(std::make_unique<CategoryListModel>(),
                  std::make_unique<StreamListModel>(QString(), QList<QLatin1StringView>{}), parent),
      rules(std::move(traits)),
      demo(isDemo),
      grid(std::make_unique<StreamListModel>(QString(), QList<QLatin1StringView>{}))
{
    // Taken from rules, not from traits, which was moved from in the initializer list.
    grid->setCardRules(rules.cards);
    results->setCardRules(rules.cards);
}

PosterBrowser::~PosterBrowser() = default;

QObject *PosterBrowser::itemsModel() const { return grid.get(); }
const StreamRecords &PosterBrowser::items() const { return grid->records(); }
const StreamRecords &PosterBrowser::searchResults() const { return results->records(); }

// The order of the tests decides: a running search hides results still in the model, and a
// finished one without results shows the no-results view only when its query is not empty. Without
// a catalogue and results the placeholder stays.
int PosterBrowser::searchViewState() const
{
    if (data && data->isSearching())
        return SearchLoading;
    if (!results->records().isEmpty())
        return SearchResults;
    if (data && !data->searchQuery().isEmpty())
        return SearchNoResults;
    return SearchPlaceholder;
}

// The count the key rules may move through, not the model's size: it is 0 while search mode or the
// spinner hides the grid, so keys cannot walk over cards nobody sees.
int PosterBrowser::shownItems() const
{
    return _isSearchMode || showsLoadingSpinner() ? 0 : grid->count();
}

int PosterBrowser::shownResults() const
{
    return _isSearchMode && searchViewState() == SearchResults ? results->count() : 0;
}

// --- what the catalogue tells

void PosterBrowser::attachCatalogue(BrowserCatalogue &catalogue)
{
    // A borrowed pointer, not deleted here. Nothing is copied from the catalogue at this point;
    // the models fill only when its signals arrive, so it must be attached before loading starts.
    data = &catalogue;
    BrowserCatalogue *c = data;
    connect(c, &BrowserCatalogue::categoriesChanged, this, [this, c] {
        categories->setCategories(c->categories());
        // The selection is applied again after the list is replaced, and selectionChanged follows
        // because the same id may now stand in another row.
        categories->setSelectedId(selectedCategory);
        Q_EMIT selectionChanged();
    });
    connect(c, &BrowserCatalogue::selectedCategoryChanged, this, [this, c] { showSelectedCategory(c->selectedCategoryId()); });
    connect(c, &BrowserCatalogue::itemsChanged, this, [this, c] {
        grid->setRecords(c->items());
        Q_EMIT selectionChanged();
    });
    connect(c, &BrowserCatalogue::isLoadingItemsChanged, this, [this, c] {
        if (loading == c->isLoadingItems())
            return;
        loading = c->isLoadingItems();
        Q_EMIT loadingChanged();
    });
    connect(c, &BrowserCatalogue::searchChanged, this, &PosterBrowser::showSearchState);
    connect(c, &BrowserCatalogue::categoriesScrollReset, this, &PosterBrowser::categoryScrollReset);
    connect(c, &BrowserCatalogue::itemsScrollReset, this, &PosterBrowser::gridScrollReset);
}

void PosterBrowser::startCatalogue()
{
    if (data)
        start(data->_loadInitialData());
}

void PosterBrowser::showSelectedCategory(const QString &categoryId)
{
    selectedCategory = categoryId;
    categories->setSelectedId(categoryId);
    Q_EMIT selectionChanged();
}

void PosterBrowser::showSearchState()
{
    // data is used unchecked because the signal that leads here is connected only after data is
    // set.
    results->setRecords(data->searchResults());
    // The highlight goes back to the first result when a search starts and when its results arrive.
    setSelectedSearchIndex(0);
    Q_EMIT searchChanged();
}

// --- state

void PosterBrowser::setPane(Pane next)
{
    if (pane == next)
        return;
    pane = next;
    Q_EMIT focusPaneChanged();
}

// This flag is kept apart from pane: DimCategories clears it without moving the pane, and focusing
// the search field or the results leaves it as it was. Both setters emit the same signal, and only
// on a real change.
void PosterBrowser::setCategoriesFocused(bool on)
{
    if (_isCategoriesFocused == on)
        return;
    _isCategoriesFocused = on;
    Q_EMIT focusPaneChanged();
}

void PosterBrowser::setSelectedIndex(int index)
{
    if (_selectedIndex == index)
        return;
    _selectedIndex = index;
    Q_EMIT selectionChanged();
}

void PosterBrowser::setSelectedSearchIndex(int index)
{
    if (_selectedSearchIndex == index)
        return;
    _selectedSearchIndex = index;
    Q_EMIT selectionChanged();
}

void PosterBrowser::paneFocused(int focused)
{
    // The range test relies on CategoriesPane being the lowest and ResultsPane the highest value
    // of Pane; a pane added outside them would be ignored here.
    if (focused < CategoriesPane || focused > ResultsPane)
        return;
    setPane(Pane(focused));
    // Gaining the focus moves the look with it; losing it changes nothing.
    if (focused == CategoriesPane)
        setCategoriesFocused(true);
    else if (focused == GridPane)
        setCategoriesFocused(false);
    else if (focused == SearchFieldPane && !_isSearchMode) {
        // Entering the field is enough to start search mode, even with no text typed; from then on
        // shownItems() gives 0.
        _isSearchMode = true;
        Q_EMIT searchChanged();
    }
}

void PosterBrowser::chooseCategory(int row)
{
    const QString id = categories->idAt(row);
    if (id.isNull())
        return;
    showSelectedCategory(id);
    // The old index belongs to the previous category and could lie past the end of the new list.
    setSelectedIndex(0);
    if (data)
        start(data->loadItemsForCategory(id));
}

// --- keys

void PosterBrowser::applyOutcome(const KeyOutcome &outcome, bool inResults)
{
    using Action = KeyOutcome::Action;
    // inResults tells which list an index refers to. FocusGrid starts again at the first card,
    // while FocusGridAt goes to the given index and asks for a scroll to make it visible.
    switch (outcome.action) {
    case Action::None:
        break;
    case Action::Move:
        if (inResults) {
            setSelectedSearchIndex(outcome.index);
        } else {
            setSelectedIndex(outcome.index);
            Q_EMIT gridScrollRequested();
        }
        break;
    case Action::FocusCategories:
        setCategoriesFocused(true);
        setPane(CategoriesPane);
        break;
    case Action::FocusGrid:
        setCategoriesFocused(false);
        setSelectedIndex(0);
        setPane(GridPane);
        break;
    case Action::FocusGridAt:
        setCategoriesFocused(false);
        setSelectedIndex(outcome.index);
        setPane(GridPane);
        Q_EMIT gridScrollRequested();
        break;
    case Action::FocusResults:
        setSelectedSearchIndex(outcome.index);
        setPane(ResultsPane);
        break;
    case Action::FocusSearchField:
        setPane(SearchFieldPane);
        break;
    case Action::Activate: {
        const StreamRecords &list = inResults ? results->records() : grid->records();
        // The records can differ from the count the key rule was given, so the index is checked
        // again and a bad one opens nothing.
        if (outcome.index >= 0 && outcome.index < list.size())
            openItem(list.at(outcome.index));
        break;
    }
    case Action::CancelSearch:
        _cancelSearch();
        break;
    case Action::DimCategories:
        setCategoriesFocused(false);
        break;
    }
}

bool PosterBrowser::categoryKey(int qtKey, bool isRepeat)
{
    // Auto-repeat is left unhandled, so holding a key down moves one step only. The other key
    // handlers do the same.
    if (isRepeat)
        return false;
    KeyOutcome outcome =
        browser_keys::posterCategoryList(selectedCategoryIndex(), categories->rowCount(), browser_keys::fromQtKey(qtKey, mirrored()));
    // In search mode the results stand where the grid was, so the outcome is adapted to the number
    // of results shown.
    if (_isSearchMode)
        outcome = browser_keys::categoryListInSearch(outcome, shownResults());
    // Move is handled here because applyOutcome would take the index for a card in the grid; in
    // this list it is a category row, and moving to it also loads that category.
    if (outcome.action == KeyOutcome::Action::Move) {
        chooseCategory(outcome.index);
        Q_EMIT categoryScrollRequested(outcome.index);
    } else {
        applyOutcome(outcome, false);
    }
    return outcome.consumed;
}

bool PosterBrowser::gridKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    const KeyOutcome outcome =
        browser_keys::posterGrid(_selectedIndex, shownItems(), browser_keys::fromQtKey(qtKey, mirrored()), kColumns);
    applyOutcome(outcome, false);
    return outcome.consumed;
}

bool PosterBrowser::searchResultsKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    const KeyOutcome outcome = browser_keys::posterSearchResults(
        _selectedSearchIndex, shownResults(), browser_keys::fromQtKey(qtKey, mirrored()), kColumns, rules.searchKeys);
    applyOutcome(outcome, true);
    return outcome.consumed;
}

bool PosterBrowser::searchFieldKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    // Outside search mode (the series field emptied) the grid stands under the field again.
    const KeyOutcome outcome = browser_keys::searchField(browser_keys::fromQtKey(qtKey, mirrored()), _isSearchMode,
                                                         _isSearchMode ? shownResults() : shownItems(),
                                                         _isSearchMode ? _selectedSearchIndex : _selectedIndex);
    // The flag is passed by value, so the outcome is applied to the list it was computed for even
    // if CancelSearch clears the flag on the way.
    applyOutcome(outcome, _isSearchMode);
    return outcome.consumed;
}

// --- pointer

void PosterBrowser::categoryTapped(int row)
{
    // chooseCategory makes the same test, but without this one an invalid row would still move the
    // focus and request a scroll.
    if (categories->idAt(row).isNull())
        return;
    chooseCategory(row);
    if (rules.categoryTapTakesFocus) {
        setPane(CategoriesPane);
        setCategoriesFocused(true);
    }
    Q_EMIT categoryScrollRequested(row);
}

void PosterBrowser::cardHovered(int index)
{
    if (index < 0 || index >= grid->count())
        return;
    setSelectedIndex(index);
    setCategoriesFocused(false);
    setPane(GridPane);
}

void PosterBrowser::cardClicked(int index)
{
    if (index < 0 || index >= grid->count())
        return;
    // A click selects the card first, so a tap with no hover before it leaves the highlight on the
    // opened card.
    cardHovered(index);
    openItem(grid->records().at(index));
}

void PosterBrowser::resultHovered(int index)
{
    // Only hovering depends on the rule; resultClicked selects and opens whatever its setting.
    if (!rules.resultHoverSelects || index < 0 || index >= results->count())
        return;
    setSelectedSearchIndex(index);
    setPane(ResultsPane);
}

void PosterBrowser::resultClicked(int index)
{
    if (index < 0 || index >= results->count())
        return;
    setSelectedSearchIndex(index);
    setPane(ResultsPane);
    openItem(results->records().at(index));
}

// --- search

void PosterBrowser::searchTextEdited(const QString &text)
{
    typedText = text;
    // With this rule the mode follows the text: typing "a" turns it on and emptying the field
    // turns it off. Without it, emptying the field stays in search mode until _cancelSearch.
    if (rules.textTogglesSearchMode && _isSearchMode != !text.isEmpty()) {
        _isSearchMode = !text.isEmpty();
        Q_EMIT searchChanged();
    }
    if (data)
        start(data->_performSearch(text));
    Q_EMIT searchChanged(); // the close button follows the text
}

void PosterBrowser::_cancelSearch()
{
    if (data)
        data->_cancelSearch();
    _isSearchMode = false;
    results->setRecords({});
    setSelectedSearchIndex(0);
    typedText.clear();
    Q_EMIT searchTextReset();
    Q_EMIT searchChanged();
    if (pane == SearchFieldPane || pane == ResultsPane)
        setPane(GridPane); // the field gives up the focus; the hidden grid holds it until the next frame
    QPointer<PosterBrowser> self(this);
    // Runs once control is back in the event loop, after the signals above have let the view leave
    // search mode. Only then does the focus move to the categories and the chosen category load
    // again; with no categories or no choice, just the focus moves.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->setCategoriesFocused(true);
        self->setPane(CategoriesPane);
        if (self->categories->rowCount() > 0 && !self->selectedCategory.isEmpty()) {
            self->setSelectedIndex(0);
            if (self->data)
                start(self->data->loadItemsForCategory(self->selectedCategory));
        }
    });
}

// --- opening an item

void PosterBrowser::openItem(const StreamRecord &item)
{
    // Tested before the call so that a second tap during a running open does not even copy the
    // record.
    if (tapRunning)
        return;
    start(openEntry(item));
}

// Takes over page. A null page gives false; without navigation the page is deleted and the
// exception reaches openFailed through openEntry; a refused push deletes it too but only returns
// false. After a successful push it must not be deleted here.
bool PosterBrowser::pushOver(Page *page, const OpenPlan &plan)
{
    if (!page)
        return false;
    if (!navigation()) {
        delete page;
        throw std::runtime_error("the screen is not shown");
    }
    NavOptions options;
    options.transition = plan.noTransition ? Transition::None : Transition::Default;
    options.allowDuplicate = plan.allowDuplicate;
    if (!navigation()->push(page, options)) {
        delete page;
        return false;
    }
    return true;
}

// The record is taken by value because callers pass a reference into a model's list, which a
// catalogue signal may replace while this waits for the PIN or the information.
QCoro::Task<void> PosterBrowser::openEntry(StreamRecord item)
{
    if (tapRunning)
        co_return;
    tapRunning = true;
    // The browser can be destroyed during either wait. self lives in the coroutine and becomes
    // null then, so it must be tested after each co_await before any member is touched.
    QPointer<PosterBrowser> self(this);
    try {
        const OpenPlan plan = planOpen(item);
        bool allowed = true;
        if (plan.askPin) {
            if (!navigation())
                throw std::runtime_error("the screen is not shown");
            auto asking = ParentalPinDialog::checkParentalPin(plan.pinName, *navigation(), Preferences::instance());
            allowed = co_await std::move(asking);
            if (!self)
                co_return;
        }
        // A plan with a ready page wins over one that fetches. A refused PIN skips both branches
        // and still reaches the end, where the next open is allowed again.
        if (allowed && plan.page) {
            pushOver(plan.page(), plan);
        } else if (allowed && plan.fetch && plan.pageWithInfo) {
            auto fetching = plan.fetch();
            QJsonObject info = co_await std::move(fetching);
            if (!self)
                co_return;
            // The browser was closed or covered (profiles screen, player) while the answer came.
            if (navigation() && navigation()->currentPage() == this)
                pushOver(plan.pageWithInfo(std::move(info)), plan);
        }
    } catch (const std::exception &e) {
        // The exception may come out of a wait during which the browser was destroyed, so the same
        // test is needed before reporting it.
        if (!self)
            co_return;
        openFailed(QString::fromUtf8(e.what()));
    }
    // Reached after success, refusal and a reported failure alike; if it were skipped while the
    // browser lives, no further item could be opened.
    tapRunning = false;
    Q_EMIT openFinished();
}

// --- scrolling

double PosterBrowser::gridScrollTarget(double rowPitch, double windowHeight, double maxExtent) const
{
    // Integer division turns the card index into its row: with 5 columns, index 7 would lie in row
    // 1, counted from 0.
    return browser_keys::posterRowScrollTarget(_selectedIndex / kColumns, rowPitch, windowHeight, maxExtent);
}

double PosterBrowser::categoryScrollTarget(int row, double verticalScale, double windowHeight, double maxExtent) const
{
    // The distance from one row's top to the next, in scaled units: a height of 50 and a spacing
    // of 10 at scale 1.5 give 90. The inset is scaled alike, so it matches the pitch.
    const double pitch = (rules.categoryRowHeight + rules.categorySpacing) * verticalScale;
    return browser_keys::categoryScrollTarget(row, pitch, rules.categoryScrollInset * verticalScale, windowHeight, maxExtent);
}

// --- back and profiles

} // namespace qorvex
