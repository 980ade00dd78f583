/*
 * Supplies a few profile messages in four languages, chosen by the current interface language on
 * each call, so a language change shows the next time a text is asked for.
 */
#include "screens/profiles/ProfileTexts.h"

#include "l10n/AppLocalizations.h"

namespace qorvex::ProfileTexts {

namespace {

// The arguments go in the order Arabic, English, Spanish, French; swapping two shows the wrong
// language without any error. Arabic is also the fallback: a code such as "de" matches no test and
// gets it.
QString pick(const char *ar, const char *en, const char *es, const char *fr)
{
    const QString code = AppLocalizations::current().languageCode();
    if (code == QLatin1String("en"))
        return QString::fromUtf8(en);
    if (code == QLatin1String("es"))
        return QString::fromUtf8(es);
    if (code == QLatin1String("fr"))
        return QString::fromUtf8(fr);
    return QString::fromUtf8(ar);
}

} // namespace

QString keyNotAccepted()
{
    return pick("المفتاح غير صالح أو لم يعد مقبولاً",
                "This key is not valid or is no longer accepted",
                "Esta clave no es válida o ya no se acepta",
                "Cette clé n'est pas valide ou n'est plus acceptée");
}

QString keyVerificationFailed()
{
    return pick("تعذّر التحقق من المفتاح، تحقق من الاتصال",
                "Could not verify the key. Check your connection.",
                "No se pudo verificar la clave. Comprueba tu conexión.",
                "Impossible de vérifier la clé. Vérifiez votre connexion.");
}

QString profileNoLongerStored()
{
    return pick("لم يعد هذا الملف الشخصي محفوظاً",
                "This profile no longer exists",
                "Este perfil ya no existe",
                "Ce profil n'existe plus");
}

} // namespace qorvex::ProfileTexts
