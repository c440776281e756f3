#pragma once
// The OEM conversion of a one-line edit: every character that comes in, typed
// or pasted, is replaced by what converting it to the OEM code page and back
// gives, so the edit only ever holds characters both code pages share.

#include <QString>
#include <QValidator>

#include <cstdint>

// `text` with oemRoundTrip applied to each character.
QString oemConverted(const QString& text);

class TOemConversion final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The character a DOS screen shows for OEM byte `oem`: the code page's
// character, except that codes 1 to 31 and 127, control characters in the
// code page's table, show as the screen's graphic characters (1 is a smiling
// face, 127 a house).
QString oemScreenCharacter(std::uint8_t oem);
