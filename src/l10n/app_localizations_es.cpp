/*
 * Gives the Spanish wording for the same keys as the English and French catalogues, through one
 * shared object and a switch that returns a literal for each key. Nothing is loaded or stored at
 * run time, so a change of wording is a change of the literal here. The catalogues do not call one
 * another: a key that has no case here yields an empty string, not the English text.
 */
#include "l10n/AppLocalizations.h"

// The Spanish texts of the catalogue.

namespace qorvex {

// Hands out a reference to a single object made at the first call; callers do not own it and must
// not delete it. Later calls only return the same reference.
const AppLocalizationsEs &AppLocalizationsEs::instance()
{
    static const AppLocalizationsEs catalogue;
    return catalogue;
}

// The result depends on key alone, so calls from several places or threads do not affect one
// another. The caller gets a QString of its own that refers to the literal's characters until it
// is modified.
QString AppLocalizationsEs::text(Key key) const
{
    // A new Key needs a case here as well as in the other catalogues. With no default branch,
    // compiler switch warnings can point out the one that was left out.
    switch (key) {
    case Key::editM3uProfile:
        return QStringLiteral("Editar perfil M3U");
    case Key::addProfile:
        return QStringLiteral("Agregar perfil");
    case Key::m3uPlaylistTab:
        return QStringLiteral("LISTA M3U");
    // The accented capital is stored as typed. Like the other accented letters and the opening
    // marks, it comes out right only if the compiler reads this source as UTF-8.
    case Key::xtreamCodesTab:
        return QStringLiteral("CÓDIGOS XTREAM");
    case Key::usernameLabel:
        return QStringLiteral("Nombre de usuario");
    case Key::passwordLabel:
        return QStringLiteral("Contraseña");
    case Key::m3uUrl:
        return QStringLiteral("URL M3U");
    case Key::updateProfile:
        return QStringLiteral("Actualizar perfil");
    case Key::createAProfile:
        return QStringLiteral("Crear un perfil");
    case Key::createProfile:
        return QStringLiteral("Crear perfil");
    case Key::pleaseFillAllFields:
        return QStringLiteral("Por favor completa todos los campos");
    case Key::m3uServerError:
        return QStringLiteral("❌ Error de servidor M3U: El servidor es inaccesible o la URL no es válida");
    case Key::errorTitle:
        return QStringLiteral("Error");
    case Key::warningTitle:
        return QStringLiteral("Advertencia");
    case Key::editXtreamCode:
        return QStringLiteral("Editar código Xtream");
    // The same text as verifyingLabel, though English has two different words. A shown text
    // therefore cannot be turned back into its key; code that must tell the two states apart has
    // to keep the Key.
    case Key::checkingLabel:
        return QStringLiteral("Verificando...");
    // Spanish opens an exclamation as well as closing it, so the opening mark stands after the
    // cross and the space, directly before the first word.
    case Key::linkInvalid:
        return QStringLiteral("❌ ¡El enlace no es válido!");
    case Key::wrongTitle:
        return QStringLiteral("Incorrecto");
    case Key::okButton:
        return QStringLiteral("Ok");
    // The title, the question and the button of the deletion all use the verb eliminar; reword
    // them together so that the button still names what the question asks.
    case Key::deleteProfileTitle:
        return QStringLiteral("Eliminar perfil");
    // Addresses the user as tú, as the file and PIN prompts do with selecciona and ingresa.
    case Key::deleteProfileQuestion:
        return QStringLiteral("¿Estás seguro de que quieres eliminar este perfil?");
    case Key::cancelButton:
        return QStringLiteral("Cancelar");
    case Key::deleteButton:
        return QStringLiteral("Eliminar");
    case Key::editProfile:
        return QStringLiteral("Editar perfil");
    case Key::enterProfileName:
        return QStringLiteral("Ingresar nombre de perfil");
    case Key::processingLabel:
        return QStringLiteral("Procesando...");
    case Key::failedToOptimizePlaylist:
        return QStringLiteral("Error al optimizar la lista");
    case Key::pleaseEnterProfileName:
        return QStringLiteral("Por favor ingresa el nombre del perfil");
    case Key::pleaseSelectPlaylistFile:
        return QStringLiteral("Por favor selecciona un archivo de lista");
    case Key::fileDoesNotExist:
        return QStringLiteral("El archivo no existe");
    case Key::invalidM3uFileFormat:
        return QStringLiteral("Formato de archivo M3U no válido");
    case Key::failedToPickFile:
        return QStringLiteral("Error al seleccionar archivo");
    case Key::selectAFile:
        return QStringLiteral("Seleccionar archivo");
    case Key::unknownLabel:
        return QStringLiteral("Desconocido");
    case Key::channelLocked:
        return QStringLiteral("Canal bloqueado");
    case Key::channelProtectedEnterPin:
        return QStringLiteral("Este canal está protegido con contraseña. Ingresa el PIN para continuar.");
    case Key::confirmButton:
        return QStringLiteral("Confirmar");
    case Key::incorrectPin:
        return QStringLiteral("PIN incorrecto. Inténtalo de nuevo.");
    case Key::enterFourDigitPin:
        return QStringLiteral("Por favor ingresa un PIN de 4 dígitos");
    case Key::searchChannels:
        return QStringLiteral("Buscar canales...");
    case Key::noChannelsFound:
        return QStringLiteral("No se encontraron canales");
    // The number comes last, as in the English text, but the noun comes before demo; the whole
    // phrase is one literal, so no code has to put the words in order.
    case Key::demoCategory1:
        return QStringLiteral("Categoría demo 1");
    case Key::demoCategory2:
        return QStringLiteral("Categoría demo 2");
    case Key::demoCategory3:
        return QStringLiteral("Categoría demo 3");
    case Key::failedToLoadSeriesInfo:
        return QStringLiteral("Error al cargar información de la serie");
    case Key::changeYourLanguage:
        return QStringLiteral("Cambiar tu idioma");
    case Key::failedToLoadMovies:
        return QStringLiteral("Error al cargar películas");
    case Key::searchMovies:
        return QStringLiteral("Buscar películas...");
    case Key::playNow:
        return QStringLiteral("Reproducir ahora");
    case Key::multiScreenItem:
        return QStringLiteral("Multi-Screen");
    case Key::epgSettingsItem:
        return QStringLiteral("EPG Settings");
    case Key::changeLanguageItem:
        return QStringLiteral("Cambiar idioma");
    case Key::parentalControlItem:
        return QStringLiteral("Parental Control");
    case Key::playerSettingsItem:
        return QStringLiteral("Player Settings");
    case Key::profilesItem:
        return QStringLiteral("Profiles");
    case Key::notificationsItem:
        return QStringLiteral("Notificaciones");
    case Key::legalItem:
        return QStringLiteral("Legal");
    case Key::supportCenterItem:
        return QStringLiteral("Support Center");
    case Key::settingsTitle:
        return QStringLiteral("Ajustes");
    case Key::liveTvLabel:
        return QStringLiteral("TV en vivo");
    case Key::moviesLabel:
        return QStringLiteral("Películas");
    case Key::seriesLabel:
        return QStringLiteral("Series");
    case Key::chooseProfile:
        return QStringLiteral("Elija un perfil");
    case Key::demoLabel:
        return QStringLiteral("Demo");
    case Key::keyNoLongerValid:
        return QStringLiteral("Autenticación fallida: La clave ya no es válida.");
    case Key::missingRequiredCredentials:
        return QStringLiteral("Faltan credenciales requeridas");
    case Key::m3uFileNotFound:
        return QStringLiteral("Archivo M3U no encontrado o inaccesible");
    case Key::verifyingLabel:
        return QStringLiteral("Verificando...");
    case Key::pleaseWait:
        return QStringLiteral("Por favor espera...");
    case Key::demoMoviesCategory:
        return QStringLiteral("Películas demo");
    case Key::failedToDownloadPlaylist:
        return QStringLiteral("Error al descargar la lista");
    // The same pattern as in the English and French catalogues, with port left untranslated as
    // part of the sample.
    case Key::serverUrlHint:
        return QStringLiteral("http://example.com:port");
    // The number of bullets goes with the 4 dígitos named in enterFourDigitPin; a change of PIN
    // length touches both texts.
    case Key::pinHint:
        return QStringLiteral("••••");
    }
    // An empty label on screen is the sign that a key got past the switch; no error is raised and
    // nothing is logged here.
    return {};
}

} // namespace qorvex
