#pragma once
// A push button whose caption wraps onto further lines where one line is too
// narrow for it, as "Copy current char in position: " is in its button.

#include <QPushButton>

class TWrapButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
