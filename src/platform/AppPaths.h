#pragma once

#include <QString>

namespace qorvex {

// Where the application keeps its files. The environment variable QORVEX_DATA_DIR moves all of them
// (preferences, application data and the documents folder) below one folder, so that tests and demo
// runs never touch a user's real data.
class AppPaths
{
public:
    static constexpr const char *kDataDirVariable = "QORVEX_DATA_DIR";

    static QString dataDirOverride();
    static QString appDataDir();        // created when missing
    static QString documentsDir();      // created when missing
    static QString preferencesFile();   // INI file of the preferences store
};

} // namespace qorvex
