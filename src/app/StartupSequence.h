#pragma once

#include <QCoroTask>

#include <functional>

namespace qorvex {

class ApplicationRoot;
class Page;

// The entry sequence, in order: libmpv ready, the host asked for landscape and full screen, the
// FocusController (permanent) and the NotificationService registered and initialised, the preferences
// store and the data-protection key ready, the install registration, then the application root with
// its first page. Nothing is shown before the last step.
class StartupSequence
{
public:
    using PageFactory = std::function<Page *()>;
    static QCoro::Task<bool> run(ApplicationRoot &root, PageFactory firstPage);
};

} // namespace qorvex
