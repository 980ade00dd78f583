/*
 * Gives the French wording of the interface, one literal for each key handled by the switch.
 * Callers reach it through the shared object and pass a key; the answer depends on that key alone.
 * Words, spacing and punctuation are all fixed in the literals, so French typography is settled
 * here and not by the code that shows the text. An unmatched key gives an empty string, with no
 * fall-back to another language.
 */
#include "l10n/AppLocalizations.h"

// The French texts of the catalogue.

namespace qorvex {

// The static object is created when this is first called, not at program start, so it does not
// depend on the order in which other files' globals are initialised. Every call returns the same
// object.
const AppLocalizationsFr &AppLocalizationsFr::instance()
{
    static const AppLocalizationsFr catalogue;
    return catalogue;
}

// Translates one key at a time and remembers nothing, so a text already shown does not follow a
// later change of language; the caller has to ask the other catalogue again.
QString AppLocalizationsFr::text(Key key) const
{
    // The order of the cases has no effect on the result. Keeping it the same as in the English
    // and Spanish switches makes the three easy to compare line by line.
    switch (key) {
    case Key::editM3uProfile:
        return QStringLiteral("Modifier le profil M3U");
    case Key::addProfile:
        return QStringLiteral("Ajouter un profil");
    case Key::m3uPlaylistTab:
        return QStringLiteral("LISTE M3U");
    case Key::xtreamCodesTab:
        return QStringLiteral("CODES XTREAM");
    // The apostrophe is the plain ASCII one, which needs no escape inside a double-quoted literal.
    // A search for this text has to use the same character.
    case Key::usernameLabel:
        return QStringLiteral("Nom d'utilisateur");
    case Key::passwordLabel:
        return QStringLiteral("Mot de passe");
    case Key::m3uUrl:
        return QStringLiteral("URL M3U");
    case Key::updateProfile:
        return QStringLiteral("Mettre à jour le profil");
    // Differs from createProfile only by its article, un against le, so the two are easy to swap
    // by mistake when editing.
    case Key::createAProfile:
        return QStringLiteral("Créer un profil");
    case Key::createProfile:
        return QStringLiteral("Créer le profil");
    case Key::pleaseFillAllFields:
        return QStringLiteral("Veuillez remplir tous les champs");
    case Key::m3uServerError:
        return QStringLiteral("❌ Erreur serveur M3U: Le serveur est inaccessible ou l'URL est invalide");
    case Key::errorTitle:
        return QStringLiteral("Erreur");
    case Key::warningTitle:
        return QStringLiteral("Avertissement");
    case Key::editXtreamCode:
        return QStringLiteral("Modifier le code Xtream");
    // Identical to the text of verifyingLabel, as the Spanish pair is too. Comparing shown texts
    // cannot tell the two keys apart.
    case Key::checkingLabel:
        return QStringLiteral("Vérification...");
    // French puts a space before an exclamation mark, and before the question mark in
    // deleteProfileQuestion; both spaces belong to the text and should survive any tidying.
    case Key::linkInvalid:
        return QStringLiteral("❌ Le lien n'est pas valide !");
    case Key::wrongTitle:
        return QStringLiteral("Incorrect");
    // Written OK here but Ok in English and Spanish, so a button cannot be recognised by comparing
    // its text across languages.
    case Key::okButton:
        return QStringLiteral("OK");
    case Key::deleteProfileTitle:
        return QStringLiteral("Supprimer le profil");
    case Key::deleteProfileQuestion:
        return QStringLiteral("Êtes-vous sûr de vouloir supprimer ce profil ?");
    case Key::cancelButton:
        return QStringLiteral("Annuler");
    case Key::deleteButton:
        return QStringLiteral("Supprimer");
    // Shares its verb with editM3uProfile and editXtreamCode, which add the kind of profile; this
    // is the general form.
    case Key::editProfile:
        return QStringLiteral("Modifier le profil");
    case Key::enterProfileName:
        return QStringLiteral("Entrer le nom du profil");
    case Key::processingLabel:
        return QStringLiteral("Traitement...");
    case Key::failedToOptimizePlaylist:
        return QStringLiteral("Échec de l'optimisation de la liste");
    case Key::pleaseEnterProfileName:
        return QStringLiteral("Veuillez entrer le nom du profil");
    case Key::pleaseSelectPlaylistFile:
        return QStringLiteral("Veuillez sélectionner un fichier de liste");
    case Key::fileDoesNotExist:
        return QStringLiteral("Le fichier n'existe pas");
    case Key::invalidM3uFileFormat:
        return QStringLiteral("Format de fichier M3U non valide");
    case Key::failedToPickFile:
        return QStringLiteral("Échec de la sélection du fichier");
    case Key::selectAFile:
        return QStringLiteral("Sélectionner un fichier");
    case Key::unknownLabel:
        return QStringLiteral("Inconnu");
    case Key::channelLocked:
        return QStringLiteral("Chaîne bloquée");
    // This text and the two PIN messages below it all say code PIN; keep the one term if any of
    // them is reworded.
    case Key::channelProtectedEnterPin:
        return QStringLiteral("Cette chaîne est protégée par mot de passe. Entrez le code PIN pour continuer.");
    case Key::confirmButton:
        return QStringLiteral("Confirmer");
    case Key::incorrectPin:
        return QStringLiteral("Code PIN incorrect. Veuillez réessayer.");
    case Key::enterFourDigitPin:
        return QStringLiteral("Veuillez entrer un code PIN à 4 chiffres");
    case Key::searchChannels:
        return QStringLiteral("Rechercher des chaînes...");
    case Key::noChannelsFound:
        return QStringLiteral("Aucune chaîne trouvée");
    // As in the other languages, the three demo names are whole literals with their number inside,
    // so they are looked up by key and not built from a counter.
    case Key::demoCategory1:
        return QStringLiteral("Catégorie démo 1");
    case Key::demoCategory2:
        return QStringLiteral("Catégorie démo 2");
    case Key::demoCategory3:
        return QStringLiteral("Catégorie démo 3");
    case Key::failedToLoadSeriesInfo:
        return QStringLiteral("Erreur lors du chargement des informations de la série");
    case Key::changeYourLanguage:
        return QStringLiteral("Changer votre langue");
    case Key::failedToLoadMovies:
        return QStringLiteral("Erreur lors du chargement des films");
    case Key::searchMovies:
        return QStringLiteral("Rechercher des films...");
    case Key::playNow:
        return QStringLiteral("Lire maintenant");
    case Key::multiScreenItem:
        return QStringLiteral("Multi-Screen");
    case Key::epgSettingsItem:
        return QStringLiteral("EPG Settings");
    case Key::changeLanguageItem:
        return QStringLiteral("Changer de langue");
    case Key::parentalControlItem:
        return QStringLiteral("Parental Control");
    case Key::playerSettingsItem:
        return QStringLiteral("Player Settings");
    case Key::profilesItem:
        return QStringLiteral("Profiles");
    case Key::notificationsItem:
        return QStringLiteral("Notifications");
    case Key::legalItem:
        return QStringLiteral("Légal");
    case Key::supportCenterItem:
        return QStringLiteral("Support Center");
    case Key::settingsTitle:
        return QStringLiteral("Paramètres");
    case Key::liveTvLabel:
        return QStringLiteral("TV en direct");
    case Key::moviesLabel:
        return QStringLiteral("Films");
    case Key::seriesLabel:
        return QStringLiteral("Séries");
    case Key::chooseProfile:
        return QStringLiteral("Choisir un profil");
    case Key::demoLabel:
        return QStringLiteral("Démo");
    case Key::keyNoLongerValid:
        return QStringLiteral("Authentification échouée: La clé n'est plus valide.");
    case Key::missingRequiredCredentials:
        return QStringLiteral("Identifiants manquants");
    case Key::m3uFileNotFound:
        return QStringLiteral("Fichier M3U introuvable ou inaccessible");
    case Key::verifyingLabel:
        return QStringLiteral("Vérification...");
    case Key::pleaseWait:
        return QStringLiteral("Veuillez patienter...");
    case Key::demoMoviesCategory:
        return QStringLiteral("Films démo");
    case Key::failedToDownloadPlaylist:
        return QStringLiteral("Échec du téléchargement de la liste");
    // Left as in the other catalogues, since the scheme, host and port pattern reads the same in
    // each language.
    case Key::serverUrlHint:
        return QStringLiteral("http://example.com:port");
    // Stands for the 4 chiffres of enterFourDigitPin, one bullet to a digit.
    case Key::pinHint:
        return QStringLiteral("••••");
    }
    // Covers a value outside the listed keys. Callers that need a visible text have to test for an
    // empty result themselves.
    return {};
}

} // namespace qorvex
