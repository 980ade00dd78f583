/*
 * Takes ownership of the two models every browser shows, and passes the back and profile actions
 * on to free functions that receive the page itself.
 */
#include "screens/livetv/BrowserPage.h"

#include "screens/livetv/BrowserActions.h"
#include "screens/livetv/BrowserModels.h"

namespace qorvex {

BrowserPage::BrowserPage(std::unique_ptr<CategoryListModel> categoryList, std::unique_ptr<StreamListModel> searchList,
                         QObject *parent)
    : Page(parent)
    , categories(std::move(categoryList))
    , results(std::move(searchList))
{
}

// Defined here because the header only forward-declares the model classes, and unique_ptr needs
// their full types to delete them.
BrowserPage::~BrowserPage() = default;

QObject *BrowserPage::categoriesModel() const { return categories.get(); }
QObject *BrowserPage::searchModel() const { return results.get(); }
int BrowserPage::selectedCategoryIndex() const { return categories->indexOf(selectedCategoryId()); }

void BrowserPage::goBackOnWillPop()
{
    browser_actions::goBackOnWillPop(*this);
}

void BrowserPage::popPage()
{
    browser_actions::popPage(*this);
}

void BrowserPage::openProfilesPage()
{
    browser_actions::openProfilesPage(*this);
}

} // namespace qorvex
