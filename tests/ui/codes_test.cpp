// The character codes: the code labels, Edit1's OEM conversion and the
// selection of a glyph by typed character.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <vector>

#include "tests/ui/EditorHarness.h"
#include "ui/OemConversion.h"

using quillfax::Ttipofont1;

namespace {

// Height 3, every glyph 2 wide except glyph 127 (code 128), which is absent.
Ttipofont1 codesFont()
{
    std::vector<int> widths(128, 2);
    widths[127] = 0;
    return quillfax::test::makeFont(3, widths);
}

}  // namespace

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
};

void CodesTest::oemConversion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ASCII stays") << "Az09 ~"
                                 << "Az09 ~";
    QTest::newRow("in both code pages") << "éÇüß"
                                        << "éÇüß";
    QTest::newRow("euro sign: not in code page 850") << "€"
                                                     << "?";
    QTest::newRow("outside code page 1252") << "ЖΩ"
                                            << "??";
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
    QTest::addColumn<bool>("fontOpen");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("edit");  // what Edit1 then holds
    QTest::addColumn<QString>("wincode");
    QTest::addColumn<QString>("oemCode");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("selected");  // -1: nothing selected

    QTest::newRow("A with a font") << true << "A"
                                   << "A"
                                   << "65"
                                   << "65"
                                   << "A" << 64;
    QTest::newRow("A before any font") << false << "A"
                                       << "A"
                                       << "65"
                                       << "65"
                                       << "A" << -1;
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
    QTest::newRow("OEM 129 selects nothing") << true << "ü"
                                             << "ü"
                                             << "252"
                                             << "129"
                                             << "ü" << -1;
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
    if (selected >= 0) {
        QCOMPARE(e.form.Label1->text(), QString::number(selected));
    }
    QVERIFY(e.dialogs.shown.empty());
}

void CodesTest::deletingTheCharacterChangesNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(codesFont());
    QTest::keyClicks(e.form.Edit1, QStringLiteral("A"));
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
    e.pick(3);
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
    e.pick(126);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("127"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("127"));
    e.pick(64);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label8->text(), QStringLiteral("A"));
    e.pick(0);
    QCOMPARE(e.form.Label6->text(), QStringLiteral("1"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("1"));
}

QTEST_MAIN(CodesTest)
#include "codes_test.moc"
