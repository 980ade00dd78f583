#pragma once

#include "platform/Page.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qorvex {

class CategoryListModel;
class StreamListModel;

// What every catalogue browser (live TV, films, series) gives its view alike: the category list and the
// search results as models, the selected category's row, the focused pane, the search view's state, the
// typed text and the close button, with the signals the view follows; and the back and profile actions
// they share. Each browser computes the states that are its own and answers the view's keys and clicks.
class BrowserPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QObject *categoriesModel READ categoriesModel CONSTANT)
    Q_PROPERTY(QObject *searchModel READ searchModel CONSTANT)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectionChanged)
    Q_PROPERTY(int focusPane READ focusPane NOTIFY focusPaneChanged)
    Q_PROPERTY(bool isCategoriesFocused READ isCategoriesFocused NOTIFY focusPaneChanged)
    Q_PROPERTY(bool isSearchMode READ isSearchMode NOTIFY searchChanged)
    Q_PROPERTY(int searchViewState READ searchViewState NOTIFY searchChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextReset)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY searchChanged)

public:
    ~BrowserPage() override;

    // The window's back action closes this page through the navigation service and is refused, so the
    // window does not close a second page.
    bool allowsWindowBack() const override { return false; }
    void onBackRefused() override { goBackOnWillPop(); }

    QObject *categoriesModel() const;
    QObject *searchModel() const;
    // The selected category, and its row in the category list (-1: none).
    virtual QString selectedCategoryId() const = 0;
    int selectedCategoryIndex() const;
    virtual int focusPane() const = 0;
    virtual bool isCategoriesFocused() const = 0;
    bool isSearchMode() const { return _isSearchMode; }
    virtual int searchViewState() const = 0;
    QString searchText() const { return typedText; }
    bool showsClearButton() const { return _isSearchMode || !typedText.isEmpty(); }
    bool isTapRunning() const { return tapRunning; }

    // The shared back and profile actions of the browsers.
    Q_INVOKABLE void goBackOnWillPop();
    Q_INVOKABLE void popPage();
    Q_INVOKABLE void openProfilesPage();

Q_SIGNALS:
    void selectionChanged();
    void focusPaneChanged();
    void loadingChanged();
    void searchChanged();
    // The search field shows searchText (not a change made by the user).
    void searchTextReset();
    // The view scrolls the category list to a row.
    void categoryScrollRequested(int row);

protected:
    BrowserPage(std::unique_ptr<CategoryListModel> categoryList, std::unique_ptr<StreamListModel> searchList,
                QObject *parent);

    std::unique_ptr<CategoryListModel> categories;
    std::unique_ptr<StreamListModel> results;
    bool _isSearchMode = false; // the search view stands in for the grid
    QString typedText;          // the search field's text
    bool tapRunning = false;    // what a tap on an entry started is still running
};

} // namespace qorvex
