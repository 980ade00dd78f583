/*
 * Maps each catalogue key to a constant Arabic text. Callers get the one object from instance()
 * and pass a key to text(), either directly or through the typed accessors and the name lookup of
 * the base class. No state is kept, so the result depends on the key alone.
 * AppLocalizations::forLanguage also falls back to this catalogue, so these texts appear for
 * unsupported languages as well.
 */
#include "l10n/AppLocalizations.h"

// The Arabic texts of the catalogue.

namespace qorvex {

// Built on the first call and kept until the program ends. The address stays the same, which lets
// AppLocalizations hold a bare pointer to it and Localization detect an unchanged language by
// comparing addresses.
const AppLocalizationsAr &AppLocalizationsAr::instance()
{
    static const AppLocalizationsAr catalogue;
    return catalogue;
}

QString AppLocalizationsAr::text(Key key) const
{
    // There is no default branch, so a compiler that checks enum switches can report a key added
    // to QORVEX_CATALOGUE_KEYS without a text here. The order of the cases has no effect on the
    // result; it follows the key list, which makes the two easy to compare.
    switch (key) {
    case Key::editM3uProfile:
        return QStringLiteral("تحرير ملف M3U");
    case Key::addProfile:
        return QStringLiteral("إضافة ملف شخصي");
    case Key::m3uPlaylistTab:
        return QStringLiteral("قائمة تشغيل M3U");
    case Key::xtreamCodesTab:
        return QStringLiteral("أكواد XTREAM");
    case Key::usernameLabel:
        return QStringLiteral("اسم المستخدم");
    case Key::passwordLabel:
        return QStringLiteral("كلمة المرور");
    case Key::m3uUrl:
        return QStringLiteral("رابط M3U");
    case Key::updateProfile:
        return QStringLiteral("تحديث الملف الشخصي");
    case Key::createAProfile:
        return QStringLiteral("إنشاء ملف شخصي");
    // Same text as createAProfile. The keys remain separate, so a text cannot be traced back to a
    // single key.
    case Key::createProfile:
        return QStringLiteral("إنشاء ملف شخصي");
    case Key::pleaseFillAllFields:
        return QStringLiteral("الرجاء ملء جميع الحقول");
    // The text names two possible causes, an unavailable server or an invalid link, and carries
    // its own ❌ mark, so a screen need not add one.
    case Key::m3uServerError:
        return QStringLiteral("❌ خطأ في سيرفر M3U: السيرفر غير متاح أو الرابط غير صالح");
    case Key::errorTitle:
        return QStringLiteral("خطأ");
    case Key::warningTitle:
        return QStringLiteral("تحذير");
    case Key::editXtreamCode:
        return QStringLiteral("تحرير كود Xtream");
    case Key::checkingLabel:
        return QStringLiteral("جاري التحقق...");
    case Key::linkInvalid:
        return QStringLiteral("❌ الرابط غير صالح!");
    // Reads the same as errorTitle in Arabic.
    case Key::wrongTitle:
        return QStringLiteral("خطأ");
    case Key::okButton:
        return QStringLiteral("موافق");
    case Key::deleteProfileTitle:
        return QStringLiteral("حذف الملف الشخصي");
    case Key::deleteProfileQuestion:
        return QStringLiteral("هل أنت متأكد أنك تريد حذف هذا الملف الشخصي؟");
    case Key::cancelButton:
        return QStringLiteral("إلغاء");
    case Key::deleteButton:
        return QStringLiteral("حذف");
    case Key::editProfile:
        return QStringLiteral("تعديل الملف الشخصي");
    case Key::enterProfileName:
        return QStringLiteral("أدخل اسم الملف الشخصي");
    case Key::processingLabel:
        return QStringLiteral("جاري المعالجة...");
    case Key::failedToOptimizePlaylist:
        return QStringLiteral("فشل تحسين قائمة التشغيل");
    case Key::pleaseEnterProfileName:
        return QStringLiteral("يرجى إدخال اسم الملف الشخصي");
    case Key::pleaseSelectPlaylistFile:
        return QStringLiteral("الرجاء اختيار ملف قائمة تشغيل");
    case Key::fileDoesNotExist:
        return QStringLiteral("الملف غير موجود");
    case Key::invalidM3uFileFormat:
        return QStringLiteral("تنسيق ملف M3U غير صالح");
    case Key::failedToPickFile:
        return QStringLiteral("فشل اختيار الملف");
    case Key::selectAFile:
        return QStringLiteral("اختر ملفًا");
    case Key::unknownLabel:
        return QStringLiteral("غير معروف");
    case Key::channelLocked:
        return QStringLiteral("القناة مقفلة");
    case Key::channelProtectedEnterPin:
        return QStringLiteral("هذه القناة محمية بكلمة مرور. أدخل الرمز السري للمتابعة.");
    case Key::confirmButton:
        return QStringLiteral("تأكيد");
    case Key::incorrectPin:
        return QStringLiteral("الرمز السري غير صحيح. حاول مرة أخرى.");
    // Spells out the length of four digits, which pinHint shows as four dots; a change of length
    // touches both texts.
    case Key::enterFourDigitPin:
        return QStringLiteral("الرجاء إدخال رمز سري مكون من 4 أرقام");
    case Key::searchChannels:
        return QStringLiteral("ابحث عن القنوات...");
    case Key::noChannelsFound:
        return QStringLiteral("لم يتم العثور على قنوات");
    // The number is part of the text, since texts hold no placeholders; each demo category
    // therefore has its own key.
    case Key::demoCategory1:
        return QStringLiteral("فئة تجريبية 1");
    case Key::demoCategory2:
        return QStringLiteral("فئة تجريبية 2");
    case Key::demoCategory3:
        return QStringLiteral("فئة تجريبية 3");
    case Key::failedToLoadSeriesInfo:
        return QStringLiteral("فشل تحميل معلومات المسلسل");
    case Key::changeYourLanguage:
        return QStringLiteral("تغيير لغتك");
    case Key::failedToLoadMovies:
        return QStringLiteral("فشل تحميل الأفلام");
    case Key::searchMovies:
        return QStringLiteral("ابحث عن أفلام...");
    case Key::playNow:
        return QStringLiteral("تشغيل الآن");
    case Key::multiScreenItem:
        return QStringLiteral("شاشات متعددة");
    case Key::epgSettingsItem:
        return QStringLiteral("إعدادات الدليل");
    case Key::changeLanguageItem:
        return QStringLiteral("تغيير اللغة");
    case Key::parentalControlItem:
        return QStringLiteral("الرقابة الأبوية");
    case Key::playerSettingsItem:
        return QStringLiteral("إعدادات المشغل");
    case Key::profilesItem:
        return QStringLiteral("الملفات الشخصية");
    case Key::notificationsItem:
        return QStringLiteral("الإشعارات");
    case Key::legalItem:
        return QStringLiteral("قانوني");
    case Key::supportCenterItem:
        return QStringLiteral("مركز الدعم");
    case Key::settingsTitle:
        return QStringLiteral("الإعدادات");
    case Key::liveTvLabel:
        return QStringLiteral("البث المباشر");
    case Key::moviesLabel:
        return QStringLiteral("أفلام");
    case Key::seriesLabel:
        return QStringLiteral("مسلسلات");
    case Key::chooseProfile:
        return QStringLiteral("اختر ملف التعريف");
    case Key::demoLabel:
        return QStringLiteral("تجريبي");
    case Key::keyNoLongerValid:
        return QStringLiteral("فشل المصادقة: المفتاح لم يعد صالحًا.");
    case Key::missingRequiredCredentials:
        return QStringLiteral("بيانات الاعتماد مفقودة");
    // Wider than fileDoesNotExist: it also covers a file that cannot be accessed.
    case Key::m3uFileNotFound:
        return QStringLiteral("ملف M3U غير موجود أو غير قابل للوصول");
    case Key::verifyingLabel:
        return QStringLiteral("جاري التحقق...");
    case Key::pleaseWait:
        return QStringLiteral("يرجى الانتظار...");
    case Key::demoMoviesCategory:
        return QStringLiteral("أفلام تجريبية");
    // Arabic uses the same word here for downloading as failedToLoadMovies does for loading.
    case Key::failedToDownloadPlaylist:
        return QStringLiteral("فشل تحميل قائمة التشغيل");
    // Left untranslated because it shows the form of the address to enter: scheme, host and port.
    case Key::serverUrlHint:
        return QStringLiteral("http://example.com:port");
    case Key::pinHint:
        return QStringLiteral("••••");
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer out of
    // range; the caller then gets a null string and nothing is logged.
    return {};
}

} // namespace qorvex
