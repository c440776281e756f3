#include "ui/OemConversion.h"

#include <array>

#include "charcodes/OemCode.h"

namespace {

// What the text screen draws for codes 1 to 31.
constexpr std::array<char16_t, 31> kScreenGraphics = {
    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022', u'\u25D8',
    u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C', u'\u25BA',
    u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8', u'\u2191',
    u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};
constexpr char16_t kHouse = u'\u2302';  // code 127

}  // namespace

QString oemConverted(const QString& text)
{
    QString result;
    for (const char32_t typed : text.toUcs4()) {
        const char32_t kept = quillfax::oemRoundTrip(typed);
        result.append(QString::fromUcs4(&kept, 1));
    }
    return result;
}

QValidator::State TOemConversion::validate(QString& input, int& pos) const
{
    const QString converted = oemConverted(input);
    if (converted != input) {
        // Every character of the result is a single UTF-16 unit, so the
        // cursor keeps its place counted in characters.
        pos = static_cast<int>(oemConverted(input.left(pos)).size());
        input = converted;
    }
    return Acceptable;
}

QString oemScreenCharacter(std::uint8_t oem)
{
    if (oem >= 1 && oem <= kScreenGraphics.size()) {
        return QString(QChar(kScreenGraphics[oem - 1u]));
    }
    if (oem == 0x7F) {
        return QString(QChar(kHouse));
    }
    const char32_t c = quillfax::oemToUnicode(oem);
    return QString::fromUcs4(&c, 1);
}
