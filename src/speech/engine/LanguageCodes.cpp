#include "engine/LanguageCodes.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>

namespace
{

struct LanguageEntry {
    const char *tag; // lower case
    qint32 lcid;
};

// eSpeak NG language tags and their Windows language identifiers. Tags with no identifier of
// their own (constructed languages, many minority languages) are simply absent.
// scripts/make_language_id.py reads the numbers from this table: keep one entry per line.
constexpr LanguageEntry kLanguages[] = {
    {"af", 1078},      // Afrikaans
    {"am", 1118},      // Amharic
    {"ar", 1025},      // Arabic
    {"as", 1101},      // Assamese
    {"az", 1068},      // Azerbaijani
    {"ba", 1133},      // Bashkir
    {"be", 1059},      // Belarusian
    {"bg", 1026},      // Bulgarian
    {"bn", 1093},      // Bengali
    {"bs", 5146},      // Bosnian
    {"ca", 1027},      // Catalan
    {"chr", 1116},     // Cherokee
    {"cmn", 2052},     // Chinese (Mandarin)
    {"cs", 1029},      // Czech
    {"cy", 1106},      // Welsh
    {"da", 1030},      // Danish
    {"de", 1031},      // German
    {"el", 1032},      // Greek
    {"en", 2057},      // English (United Kingdom)
    {"en-029", 9225},  // English (Caribbean)
    {"en-gb", 2057},   // English (United Kingdom)
    {"en-us", 1033},   // English (United States)
    {"es", 3082},      // Spanish (Spain)
    {"es-419", 22538}, // Spanish (Latin America)
    {"et", 1061},      // Estonian
    {"eu", 1069},      // Basque
    {"fa", 1065},      // Persian
    {"fi", 1035},      // Finnish
    {"fr", 1036},      // French (France)
    {"fr-be", 2060},   // French (Belgium)
    {"fr-ch", 4108},   // French (Switzerland)
    {"fr-fr", 1036},   // French (France)
    {"ga", 2108},      // Irish
    {"gd", 1169},      // Scottish Gaelic
    {"gn", 1140},      // Guarani
    {"gu", 1095},      // Gujarati
    {"haw", 1141},     // Hawaiian
    {"he", 1037},      // Hebrew
    {"hi", 1081},      // Hindi
    {"hr", 1050},      // Croatian
    {"hu", 1038},      // Hungarian
    {"hy", 1067},      // Armenian
    {"hyw", 1067},     // Armenian (Western)
    {"id", 1057},      // Indonesian
    {"is", 1039},      // Icelandic
    {"it", 1040},      // Italian
    {"ja", 1041},      // Japanese
    {"ka", 1079},      // Georgian
    {"kk", 1087},      // Kazakh
    {"kl", 1135},      // Greenlandic
    {"kn", 1099},      // Kannada
    {"ko", 1042},      // Korean
    {"kok", 1111},     // Konkani
    {"ky", 1088},      // Kyrgyz
    {"la", 1142},      // Latin
    {"lb", 1134},      // Luxembourgish
    {"lt", 1063},      // Lithuanian
    {"lv", 1062},      // Latvian
    {"mi", 1153},      // Maori
    {"mk", 1071},      // Macedonian
    {"ml", 1100},      // Malayalam
    {"mr", 1102},      // Marathi
    {"ms", 1086},      // Malay
    {"mt", 1082},      // Maltese
    {"my", 1109},      // Burmese
    {"nb", 1044},      // Norwegian (Bokmal)
    {"ne", 1121},      // Nepali
    {"nl", 1043},      // Dutch
    {"no", 1044},      // Norwegian (Bokmal)
    {"om", 1138},      // Oromo
    {"or", 1096},      // Odia
    {"pa", 1094},      // Punjabi
    {"pap", 1145},     // Papiamento
    {"pl", 1045},      // Polish
    {"pt", 2070},      // Portuguese (Portugal)
    {"pt-br", 1046},   // Portuguese (Brazil)
    {"pt-pt", 2070},   // Portuguese (Portugal)
    {"qu", 1131},      // Quechua
    {"quc", 1158},     // K'iche'
    {"ro", 1048},      // Romanian
    {"ru", 1049},      // Russian
    {"sd", 2137},      // Sindhi
    {"si", 1115},      // Sinhala
    {"sk", 1051},      // Slovak
    {"sl", 1060},      // Slovenian
    {"smj", 4219},     // Lule Sami
    {"sq", 1052},      // Albanian
    {"sr", 2074},      // Serbian (Latin)
    {"sv", 1053},      // Swedish
    {"sw", 1089},      // Swahili
    {"ta", 1097},      // Tamil
    {"te", 1098},      // Telugu
    {"th", 1054},      // Thai
    {"tk", 1090},      // Turkmen
    {"tn", 1074},      // Setswana
    {"tr", 1055},      // Turkish
    {"tt", 1092},      // Tatar
    {"ug", 1152},      // Uyghur
    {"uk", 1058},      // Ukrainian
    {"ur", 1056},      // Urdu
    {"uz", 1091},      // Uzbek
    {"vi", 1066},      // Vietnamese
    {"yue", 3076},     // Chinese (Cantonese, Hong Kong)
    {"zh", 2052},      // Chinese (Simplified)
};

} // namespace

namespace LanguageCodes
{

qint32 lcidForLanguage(QByteArrayView espeakLanguage)
{
    QByteArray tag = espeakLanguage.toByteArray().toLower();
    while (!tag.isEmpty()) {
        const auto found = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                        [&](const LanguageEntry &e) { return tag == e.tag; });
        if (found != std::end(kLanguages))
            return found->lcid;
        const qsizetype dash = tag.lastIndexOf('-');
        if (dash < 0)
            break;
        tag.truncate(dash);
    }
    return NoLanguageId;
}

} // namespace LanguageCodes
