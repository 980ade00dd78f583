/*
 * Supplies the English wording of the interface: a caller takes the one shared catalogue object
 * and asks it for the text of a key. The lookup is a plain switch from key to literal, so it
 * changes no state and needs no order of calls beyond getting the object. The texts hold no
 * placeholders and can be shown just as they come back. A key without a case gives an empty
 * string.
 */
#include "l10n/AppLocalizations.h"

// The English texts of the catalogue.

namespace qorvex {

// The object is built on the first call and lives until static objects are destroyed at exit, so
// callers may keep the reference. C++ guarantees that a local static is initialised once, even
// when several threads make the first call together.
const AppLocalizationsEn &AppLocalizationsEn::instance()
{
    static const AppLocalizationsEn catalogue;
    return catalogue;
}

// Each case returns straight from the switch, so nothing falls through. QStringLiteral lays out
// its characters at compile time, so a lookup needs no conversion from UTF-8 and no copy of the
// text at run time.
QString AppLocalizationsEn::text(Key key) const
{
    // There is no default branch, which lets a compiler with switch warnings turned on name a Key
    // that has no case here.
    switch (key) {
    case Key::editM3uProfile:
        return QStringLiteral("Edit M3U Profile");
    case Key::addProfile:
        return QStringLiteral("Add Profile");
    // The capitals of the two tab labels are in the texts themselves, so no change of case is
    // needed where they are shown.
    case Key::m3uPlaylistTab:
        return QStringLiteral("M3U PLAYLIST");
    case Key::xtreamCodesTab:
        return QStringLiteral("XTREAM CODES");
    case Key::usernameLabel:
        return QStringLiteral("Username");
    case Key::passwordLabel:
        return QStringLiteral("Password");
    case Key::m3uUrl:
        return QStringLiteral("M3U URL");
    case Key::updateProfile:
        return QStringLiteral("Update Profile");
    // This key and createProfile stay separate although the English differs only by an article and
    // a capital, because each language words the two on its own.
    case Key::createAProfile:
        return QStringLiteral("Create a profile");
    case Key::createProfile:
        return QStringLiteral("Create Profile");
    case Key::pleaseFillAllFields:
        return QStringLiteral("Please fill all fields");
    // The cross mark is outside ASCII, so the compiler has to read this source as UTF-8, or wrong
    // characters end up in the literal.
    case Key::m3uServerError:
        return QStringLiteral("❌ M3U Server Error: The server is unreachable or the URL is invalid");
    case Key::errorTitle:
        return QStringLiteral("Error");
    case Key::warningTitle:
        return QStringLiteral("Warning");
    case Key::editXtreamCode:
        return QStringLiteral("Edit Xtream Code");
    case Key::checkingLabel:
        return QStringLiteral("Checking...");
    case Key::linkInvalid:
        return QStringLiteral("❌ The link is invalid!");
    case Key::wrongTitle:
        return QStringLiteral("Wrong");
    case Key::okButton:
        return QStringLiteral("Ok");
    case Key::deleteProfileTitle:
        return QStringLiteral("Delete Profile");
    case Key::deleteProfileQuestion:
        return QStringLiteral("Are you sure you want to delete this profile?");
    case Key::cancelButton:
        return QStringLiteral("Cancel");
    case Key::deleteButton:
        return QStringLiteral("Delete");
    case Key::editProfile:
        return QStringLiteral("Edit Profile");
    case Key::enterProfileName:
        return QStringLiteral("Enter Profile Name");
    case Key::processingLabel:
        return QStringLiteral("Processing...");
    case Key::failedToOptimizePlaylist:
        return QStringLiteral("Failed to optimize playlist");
    case Key::pleaseEnterProfileName:
        return QStringLiteral("Please enter the profile name");
    case Key::pleaseSelectPlaylistFile:
        return QStringLiteral("Please select a playlist file");
    case Key::fileDoesNotExist:
        return QStringLiteral("File does not exist");
    case Key::invalidM3uFileFormat:
        return QStringLiteral("Invalid M3U file format");
    case Key::failedToPickFile:
        return QStringLiteral("Failed to pick file");
    case Key::selectAFile:
        return QStringLiteral("Select a File");
    case Key::unknownLabel:
        return QStringLiteral("Unknown");
    case Key::channelLocked:
        return QStringLiteral("Channel Locked");
    case Key::channelProtectedEnterPin:
        return QStringLiteral("This channel is protected with a password. Enter PIN to continue.");
    case Key::confirmButton:
        return QStringLiteral("Confirm");
    case Key::incorrectPin:
        return QStringLiteral("Incorrect PIN. Try again.");
    case Key::enterFourDigitPin:
        return QStringLiteral("Please enter a 4-digit PIN");
    case Key::searchChannels:
        return QStringLiteral("Search channels...");
    case Key::noChannelsFound:
        return QStringLiteral("No channels found");
    // The number is written into the text, so each demo category has its own key; a fourth one
    // would need a new key and a case in each catalogue.
    case Key::demoCategory1:
        return QStringLiteral("Demo Category 1");
    case Key::demoCategory2:
        return QStringLiteral("Demo Category 2");
    case Key::demoCategory3:
        return QStringLiteral("Demo Category 3");
    case Key::failedToLoadSeriesInfo:
        return QStringLiteral("Failed to load series info");
    case Key::changeYourLanguage:
        return QStringLiteral("Change Your Language");
    case Key::failedToLoadMovies:
        return QStringLiteral("Failed to load movies");
    case Key::searchMovies:
        return QStringLiteral("Search movies...");
    case Key::playNow:
        return QStringLiteral("Play Now");
    case Key::multiScreenItem:
        return QStringLiteral("Multi-Screen");
    case Key::epgSettingsItem:
        return QStringLiteral("EPG Settings");
    case Key::changeLanguageItem:
        return QStringLiteral("Change Language");
    case Key::parentalControlItem:
        return QStringLiteral("Parental Control");
    case Key::playerSettingsItem:
        return QStringLiteral("Player Settings");
    case Key::profilesItem:
        return QStringLiteral("Profiles");
    case Key::notificationsItem:
        return QStringLiteral("Notifications");
    case Key::legalItem:
        return QStringLiteral("Legal");
    case Key::supportCenterItem:
        return QStringLiteral("Support Center");
    case Key::settingsTitle:
        return QStringLiteral("Settings");
    case Key::liveTvLabel:
        return QStringLiteral("Live TV's");
    case Key::moviesLabel:
        return QStringLiteral("Movies");
    case Key::seriesLabel:
        return QStringLiteral("Series");
    case Key::chooseProfile:
        return QStringLiteral("Choose Profile");
    case Key::demoLabel:
        return QStringLiteral("Demo");
    case Key::keyNoLongerValid:
        return QStringLiteral("Authentication Failed: Key no longer valid.");
    case Key::missingRequiredCredentials:
        return QStringLiteral("Missing required credentials");
    case Key::m3uFileNotFound:
        return QStringLiteral("M3U file not found or inaccessible");
    case Key::verifyingLabel:
        return QStringLiteral("Verifying...");
    case Key::pleaseWait:
        return QStringLiteral("Please wait...");
    case Key::demoMoviesCategory:
        return QStringLiteral("Demo Movies");
    case Key::failedToDownloadPlaylist:
        return QStringLiteral("Failed to download playlist");
    // A pattern for what to type, with the word port standing where the number goes; it is not an
    // address to connect to.
    case Key::serverUrlHint:
        return QStringLiteral("http://example.com:port");
    // Four bullets, one for each digit of the PIN that enterFourDigitPin asks for.
    case Key::pinHint:
        return QStringLiteral("••••");
    }
    // Reached when key matches no case, for instance a number cast to Key. The result is a null
    // QString, for which isEmpty() is true.
    return {};
}

} // namespace qorvex
