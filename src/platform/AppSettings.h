#pragma once

#include <QString>

namespace qorvex {

// Settings of the build (CMake cache variables) with run-time overrides by environment variables of
// the same names. Host defaults use the reserved `.invalid` domain.
class AppSettings
{
public:
    static QString gatewayHost();        // QORVEX_GATEWAY_HOST
    static QString apiEndpoint();        // QORVEX_API_ENDPOINT: the api.php address
    static QString keyAccessPassword();  // QORVEX_KEY_ACCESS_PASSWORD
    static QString defaultParentalPin(); // QORVEX_DEFAULT_PARENTAL_PIN
    static QString weatherKey();         // QORVEX_WEATHER_KEY
    static QString supportNumber();      // QORVEX_SUPPORT_NUMBER
    static QString versionText();        // e.g. 1.0.0+1

    // The address of one of the maker's scripts (register_install.php, version_check.php, ...)
    // in the folder of the default api.php address.
    static QString makerScriptUrl(const QString &scriptName);
};

} // namespace qorvex
