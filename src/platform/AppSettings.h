#pragma once

#include <QString>
#include <QtGlobal>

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
    static QString weatherServiceUrl();  // QORVEX_WEATHER_URL: the current-weather service address
    static QString supportNumber();      // QORVEX_SUPPORT_NUMBER
    static QString versionText();        // e.g. 1.0.0+1

    // Byte ceilings of HTTP bodies. A value that is not a positive whole number falls back to the
    // next source (environment, then build, then the built-in 256 MiB / 4 GiB).
    static qint64 memoryBodyLimit(); // QORVEX_MEMORY_BODY_LIMIT: a body held in memory
    static qint64 downloadLimit();   // QORVEX_DOWNLOAD_LIMIT: a body written to a file

    // The address of one of the maker's scripts (register_install.php, version_check.php, ...)
    // in the folder of the default api.php address.
    static QString makerScriptUrl(const QString &scriptName);
};

} // namespace qorvex
