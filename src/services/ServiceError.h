#pragma once

#include <QString>

#include <stdexcept>

namespace qorvex {

// The failure of a service operation whose caller handles it (a reply that is not a success, a stored
// value of the wrong kind). Carries the text the caller logs or shows.
class ServiceError : public std::runtime_error
{
public:
    explicit ServiceError(const QString &message)
        : std::runtime_error(message.toStdString())
        , text(message)
    {
    }
    QString message() const { return text; }

private:
    QString text;
};

} // namespace qorvex
