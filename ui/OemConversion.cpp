#include "ui/OemConversion.h"

#include "charcodes/OemCode.h"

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
