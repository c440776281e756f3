// The character codes: the code labels, Edit1's OEM conversion and the
// selection of a glyph by typed character.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <vector>

#include "tests/ui/EditorHarness.h"
#include "ui/OemConversion.h"

using quillfax::Ttipofont1;

namespace {

// Height 3, every glyph 2 wide except glyph 127 (code 128), which is absent.
Ttipofont1 codesFont()
{
    // Index and code differ by one: entry 0 is the glyph of code 1.
    std::vector<int> widths(128, 2);
    widths[127] = 0;
    return quillfax::test::makeFont(3, widths);
}

}  // namespace

// Two ways lead to the code labels: picking a glyph starts from its index, while typing starts
// from a character that is first converted and then looked up as OEM code minus one. Typing
// updates the labels even when no glyph answers to the code. The conversion and the table of
// screen characters are also tested by themselves, without an editor.
class CodesTest : public QObject {
    Q_OBJECT

private slots:
    void oemConversion_data();
    void oemConversion();
    void typing_data();
    void typing();
    void deletingTheCharacterChangesNothing();
    void typedSelectionRepaintsOnlyTheEditCharBox();
    void pickShowsTheCodesOfTheGlyph();
    void screenCharacters_data();
    void screenCharacters();
    void controlCodesDrawTheirScreenCharacters();
};

// A character is kept only if code pages 1252 and 850 both have it; each one that fails becomes a
// question mark.
void CodesTest::oemConversion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ASCII stays") << "Az09 ~"
                                 << "Az09 ~";
    QTest::newRow("in both code pages") << "éÇüß"
                                        << "éÇüß";
    // Code page 1252 does have the euro sign, so this row fails at the second code page alone.
    QTest::newRow("euro sign: not in code page 850") << "€"
                                                     << "?";
    QTest::newRow("outside code page 1252") << "ЖΩ"
                                            << "??";
    // Two UTF-16 units make up this character, yet it yields a single question mark, so the
    // conversion must not go unit by unit.
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F600") << "?";
    QTest::newRow("empty") << ""
                           << "";
}

void CodesTest::oemConversion()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(oemConverted(typed), kept);
}

void CodesTest::typing_data()
{
    // The values in each row below follow the order of these columns.
    QTest::addColumn<bool>("fontOpen");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("edit");  // what Edit1 then holds
    QTest::addColumn<QString>("wincode");
    QTest::addColumn<QString>("oemCode");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("selected");  // -1: nothing selected

    // OEM code 65 minus one is glyph 64.
    QTest::newRow("A with a font") << true << "A"
                                   << "A"
                                   << "65"
                                   << "65"
                                   << "A" << 64;
    // The labels need no font; only the selection does.
    QTest::newRow("A before any font") << false << "A"
                                       << "A"
                                       << "65"
                                       << "65"
                                       << "A" << -1;
    // The two codes part here: 233 in code page 1252 and 130 in 850. The lookup goes by the OEM
    // code, and 130 - 1 = 129 is beyond the last glyph, 127.
    QTest::newRow("é is OEM 130: no glyph") << true << "é"
                                            << "é"
                                            << "233"
                                            << "130"
                                            << "é" << -1;
    // Ç is OEM 128: glyph 127, which is absent here, so the labels stay.
    QTest::newRow("OEM 128 selects the last glyph") << true << "Ç"
                                                    << "Ç"
                                                    << "199"
                                                    << "128"
                                                    << "Ç" << 127;
    // One past the end: 129 - 1 = 128, where the row above still reaches 127.
    QTest::newRow("OEM 129 selects nothing") << true << "ü"
                                             << "ü"
                                             << "252"
                                             << "129"
                                             << "ü" << -1;
    // The labels and the selection follow the question mark that Edit1 holds, not the character
    // that was typed.
    QTest::newRow("a character 850 lacks becomes ?") << true << "€"
                                                     << "?"
                                                     << "63"
                                                     << "63"
                                                     << "?" << 62;
    QTest::newRow("a character outside 1252 becomes ?") << true << "Ж"
                                                        << "?"
                                                        << "63"
                                                        << "63"
                                                        << "?" << 62;
    // The second letter is dropped, so the selection stays with B: 66 - 1 = 65.
    QTest::newRow("only one character is kept") << true << "BA"
                                                << "B"
                                                << "66"
                                                << "66"
                                                << "B" << 65;
}

void CodesTest::typing()
{
    QFETCH(bool, fontOpen);
    QFETCH(QString, typed);
    QFETCH(QString, edit);
    QFETCH(QString, wincode);
    QFETCH(QString, oemCode);
    QFETCH(QString, symbol);
    QFETCH(int, selected);

    EditorHarness e;
    QVERIFY(e.show());
    if (fontOpen) {
        e.open(codesFont());
    }
    e.form.Edit1->setFocus();
    typeText(e.form.Edit1, typed);
    QCOMPARE(e.form.Edit1->text(), edit);
    QCOMPARE(e.form.selectedGlyph(), selected);
    QCOMPARE(e.form.Label6->text(), wincode);
    QCOMPARE(e.form.Label3->text(), oemCode);
    QCOMPARE(e.form.Label8->text(), symbol);
    // Label1 is held to the index only in the rows that select a glyph.
    if (selected >= 0) {
        QCOMPARE(e.form.Label1->text(), QString::number(selected));
    }
    // Neither a replaced character nor a code without a glyph brings up a message.
    QVERIFY(e.dialogs.shown.empty());
}

void CodesTest::deletingTheCharacterChangesNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(codesFont());
    QTest::keyClicks(e.form.Edit1, QStringLiteral("A"));
    // Emptying Edit1 is a text change too, but one with no character to look up; it must not clear
    // the selection or the labels.
    QTest::keyClick(e.form.Edit1, Qt::Key_Backspace);
    QCOMPARE(e.form.Edit1->text(), QString());
    QCOMPARE(e.form.selectedGlyph(), 64);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label8->text(), QStringLiteral("A"));
}

void CodesTest::typedSelectionRepaintsOnlyTheEditCharBox()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(codesFont());
    // Starts from another glyph, so that the typed A really moves the selection.
    e.pick(3);
    // Kept from before the typing, as the picture that the charset box must still hold afterwards.
    const QImage charset = e.form.PaintBox->image();
    const int width = e.form.udWidth->value();
    QTest::keyClicks(e.form.Edit1, QStringLiteral("A"));
    QCOMPARE(e.form.selectedGlyph(), 64);
    // Drawn for glyph 64: its grid is that of a 2 x 3 glyph.
    QCOMPARE(e.form.cellSize(), (quillfax::CellSize{160, 158}));
    QCOMPARE(e.form.Label1->text(), QStringLiteral("64"));
    QCOMPARE(e.form.PaintBox->image(), charset);
    QCOMPARE(e.form.udWidth->value(), width);
}

void CodesTest::pickShowsTheCodesOfTheGlyph()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(codesFont());
    // The highest glyph that this font has, with code 127.
    e.pick(126);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("127"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("127"));
    e.pick(64);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label8->text(), QStringLiteral("A"));
    // The lowest code is 1: no glyph stands for code 0, since the index is the code minus one.
    e.pick(0);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("1"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("1"));
}

// Covers both ends of the range 1 to 31, code 127, and codes that show the same character as in
// code page 850.
void CodesTest::screenCharacters_data()
{
    QTest::addColumn<int>("oem");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1: a face") << 1 << QStringLiteral("\u263A");
    QTest::newRow("2: a dark face") << 2 << QStringLiteral("\u263B");
    QTest::newRow("3: a heart") << 3 << QStringLiteral("\u2665");
    QTest::newRow("10: a dark ring") << 10 << QStringLiteral("\u25D9");
    QTest::newRow("20: the pilcrow") << 20 << QStringLiteral("\u00B6");
    QTest::newRow("31: a down triangle") << 31 << QStringLiteral("\u25BC");
    // 32 is the first code past the graphic ones and shows a plain space.
    QTest::newRow("32: the blank") << 32 << QStringLiteral(" ");
    QTest::newRow("65: A") << 65 << QStringLiteral("A");
    QTest::newRow("127: a house") << 127 << QStringLiteral("\u2302");
    // The way back from the typing test, where é becomes OEM code 130.
    QTest::newRow("130: code page 850's e acute") << 130 << QStringLiteral("\u00E9");
    QTest::newRow("176: a shade") << 176 << QStringLiteral("\u2591");
}

void CodesTest::screenCharacters()
{
    QFETCH(int, oem);
    QFETCH(QString, shown);
    QCOMPARE(oemScreenCharacter(static_cast<std::uint8_t>(oem)), shown);
}

// Codes 1 to 31 and 127 show the screen's graphic characters: each draws a
// picture of its own in the symbol label and names its glyph in the copy question.
void CodesTest::controlCodesDrawTheirScreenCharacters()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(codesFont());
    // A label grabbed wholly in this colour has drawn nothing, which is how a missing picture
    // shows.
    const QRgb background = e.form.Label8->palette().color(QPalette::Window).rgb();
    std::vector<QImage> pictures;
    for (const int glyph : {0, 1, 2}) {
        e.pick(glyph);
        QCOMPARE(e.form.Label3->text(), QString::number(glyph + 1));
        const QImage picture = e.form.Label8->grab().toImage();
        QVERIFY2(!allPixels(picture, background), qPrintable(QString::number(glyph + 1)));
        // A display font without these characters may draw one and the same box for each. That
        // would pass the check for an empty label, so every new picture is also compared with the
        // earlier ones.
        for (const QImage& other : pictures) {
            QVERIFY(picture != other);
        }
        pictures.push_back(picture);
    }
    e.pick(126);
    // Code 127 lies apart from the range 1 to 31 and has to be handled as well.
    QCOMPARE(e.form.Label8->text(), QStringLiteral("\u2302"));

    e.pick(0);
    // The target is given by its code, 2, while the selected glyph 0 has code 1. The question
    // names the target first and the source second, both as screen characters.
    e.copyTo(QString(QChar(2)), false);
    QCOMPARE(e.dialogs.transcript(),
             QStringList{QStringLiteral("Confirm: Replace \u263B char with \u263A char?")});
}

QTEST_MAIN(CodesTest)
#include "codes_test.moc"
