#pragma once

#include <QString>

namespace qorvex {

// Texts of the profile pages that the shared catalogue does not hold, in the four interface languages
// (the language of AppLocalizations::current()).
namespace ProfileTexts {

// The source entry page, when the gateway does not accept a typed access key.
QString keyNotAccepted();
// The profiles screen, when reopening a key-access profile fails (no answer, a malformed reply).
QString keyVerificationFailed();
// The profile pages, when the profile being edited was deleted meanwhile (from another screen).
QString profileNoLongerStored();

} // namespace ProfileTexts

} // namespace qorvex
