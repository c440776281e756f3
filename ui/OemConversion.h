#pragma once
// The OEM conversion of a one-line edit: every character that comes in, typed
// or pasted, is replaced by what converting it to the OEM code page and back
// gives, so the edit only ever holds characters both code pages share.

#include <QString>
#include <QValidator>

// `text` with oemRoundTrip applied to each character.
QString oemConverted(const QString& text);

class TOemConversion final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
