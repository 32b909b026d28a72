// The input boxes' rules on their own: which typed characters a box takes, and what its
// text becomes when the box is left.
#include "input_rules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <string>

using corvane::InputMode;
using namespace Qt::StringLiterals;

// Registers the enum with the meta-type system so it can serve as a data column type and be read
// back with QFETCH.
Q_DECLARE_METATYPE(corvane::InputMode)

namespace {

// Builds long digit runs for the range rows: for example, "1" followed by 39 zeros gives 1e39,
// which is past the Single range.
std::string repeated(char c, std::size_t count) { return std::string(count, c); }

}  // namespace

class InputRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filterTypedCharacter_data();
    void filterTypedCharacter();
    void filterTypedText_data();
    void filterTypedText();
    void normalizeInput_data();
    void normalizeInput();

private:
    // One expectation for one input in one mode: name and typed come from the first two cells of a
    // table row, and kept comes from the cell of that mode's column.
    struct TypedRow {
        QString name;
        QString modeName;
        InputMode mode;
        QString typed;
        QString kept;
    };
    // Filled once by initTestCase, which QtTest runs before any _data function, so every data
    // function can read these rows.
    QList<TypedRow> m_typed;
};

// The rows of typed text the page's boxes are held to as well: one input per row, with
// what a box keeps of it in each mode.
void InputRulesTest::initTestCase()
{
    QFile file(QStringLiteral(":/tests/typed_characters.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument table = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // The header must be the name column, then the typed column, then one column per mode in
    // exactly the order of the modes list; the checks below hold it to that so that cell 2 + i
    // belongs to modes[i].
    const QJsonArray columns = table[u"columns"].toArray();
    const QList<std::pair<QString, InputMode>> modes{{u"integerInput"_s, InputMode::integerInput},
                                                     {u"realInput"_s, InputMode::realInput},
                                                     {u"readOnly"_s, InputMode::readOnly}};
    QCOMPARE(columns.size(), 2 + modes.size());
    for (qsizetype i = 0; i < modes.size(); ++i)
        QCOMPARE(columns[2 + i].toString(), modes[i].first);
    for (const QJsonValue row : table[u"rows"].toArray()) {
        const QJsonArray cells = row.toArray();
        // A short or long row would shift the mode cells, so each row must have exactly one cell
        // per header column.
        QCOMPARE(cells.size(), columns.size());
        for (qsizetype i = 0; i < modes.size(); ++i)
            m_typed.append({cells[0].toString(), modes[i].first, modes[i].second,
                            cells[1].toString(), cells[2 + i].toString()});
    }
    // An empty table would leave the typed-character and typed-text tests without rows, so it
    // fails here instead.
    QVERIFY(!m_typed.isEmpty());
}

void InputRulesTest::filterTypedCharacter_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("passes");
    for (const TypedRow& row : m_typed) {
        // Counts code points rather than UTF-16 units, so a character outside the Basic
        // Multilingual Plane still counts as one; rows of several characters are left to
        // filterTypedText.
        const QList<uint> characters = row.typed.toUcs4();
        // A single character passes only when the box keeps it unchanged; a kept cell that differs
        // from the typed cell, such as an empty one, means the character is refused.
        if (characters.size() == 1)
            QTest::addRow("%s: %s", qPrintable(row.modeName), qPrintable(row.name))
                << row.mode << characters.front() << (row.kept == row.typed);
    }
}

void InputRulesTest::filterTypedCharacter()
{
    QFETCH(InputMode, mode);
    QFETCH(uint, character);
    QFETCH(bool, passes);
    QCOMPARE(corvane::filterTypedCharacter(mode, static_cast<char32_t>(character)), passes);
}

void InputRulesTest::filterTypedText_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Every table row is also checked as whole text, multi-character inputs included.
    for (const TypedRow& row : m_typed)
        QTest::addRow("%s: %s", qPrintable(row.modeName), qPrintable(row.name))
            << row.mode << row.typed << row.kept;
}

void InputRulesTest::filterTypedText()
{
    QFETCH(InputMode, mode);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(corvane::filterTypedText(mode, typed), kept);
}

void InputRulesTest::normalizeInput_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("rewritten");

    // The text comes in as std::string so that byte-level inputs, such as the full-width digits
    // and the line breaks, reach normalizeInput as raw bytes.
    auto integer = [](const char* name, const std::string& text, const char* rewritten) {
        QTest::addRow("integer: %s", name)
            << InputMode::integerInput << QByteArray::fromStdString(text) << QByteArray(rewritten);
    };
    integer("unchanged", "1000", "1000");
    integer("leading zeros", "007", "7");
    integer("minus inside ends the number", "12-3", "12");
    // A value of zero, however it is written, is rewritten to empty text rather than "0".
    integer("zero", "0", "");
    integer("minus zero", "-0", "");
    integer("minus alone", "-", "");
    integer("two minus signs", "--5", "");
    integer("above the range is clamped", "3000000000", "2147483647");
    integer("below the range is clamped", "-3000000000", "-2147483648");
    integer("largest Integer", "2147483647", "2147483647");
    integer("smallest Integer", "-2147483648", "-2147483648");
    // These rows expect the digits to wrap modulo 2^64 before the result is clamped to the Integer
    // range: 2^63 wraps to the smallest int64 and clamps to -2147483648, 2^64 wraps to 0 and so
    // becomes empty, and 2^64 + 5 wraps to 5.
    integer("2^63 wraps to the smallest int64", "9223372036854775808", "-2147483648");
    integer("2^64 wraps to zero", "18446744073709551616", "");
    integer("2^64 + 5 wraps to 5", "18446744073709551621", "5");
    integer("decimal part dropped", "12.9", "12");
    integer("leading space", " 12", "12");
    integer("leading tab and line break", "\t\r\n12", "12");
    integer("full-width digits are no digits", "１２", "");
    integer("line break ends the number", "10\r\n00", "10");
    integer("plus sign", "+7", "7");
    integer("letters only", "abc", "");
    integer("empty", "", "");

    auto real = [](const char* name, const std::string& text, const char* rewritten) {
        QTest::addRow("real: %s", name)
            << InputMode::realInput << QByteArray::fromStdString(text) << QByteArray(rewritten);
    };
    real("unchanged 24.93", "24.93", "24.93");
    real("unchanged 2.8", "2.8", "2.8");
    real("six significant digits", "24.931234", "24.9312");
    real("rounded up", "0.123456789", "0.123457");
    // Real values keep six significant digits in the %g style, with a three-digit exponent field:
    // 1234567 becomes 1.23457e+006.
    real("exponent form above six digits", "1234567", "1.23457e+006");
    real("exponent form 1e8", "100000000", "1e+008");
    real("exponent form below 1e-4", "0.0000001", "1e-007");
    real("no digit before the point", "-.5", "-0.5");
    real("second full stop ends the number", "1.2.3", "1.2");
    real("trailing minus", "5-", "5");
    real("full stop alone", ".", "");
    real("minus zero", "-0", "");
    real("zero", "0.000", "");
    real("pasted exponent", "1e5", "100000");
    real("full-width digits are no digits", "１２", "");
    real("beyond the Single range", "1" + repeated('0', 39), "1.#INF");
    real("beyond the Single range, negative", "-1" + repeated('0', 39), "-1.#INF");
    real("line break ends the number", "2.5\r\n7", "2.5");
    // The box's own infinity text is no number but its leading 1: leaving the box again
    // rewrites it.
    real("infinity text left again", "1.#INF", "1");
    real("negative infinity text left again", "-1.#INF", "-1");
    real("empty", "", "");

    // Read-only text comes back byte for byte, line breaks and a lone zero included.
    QTest::newRow("read-only: never rewritten")
        << InputMode::readOnly << QByteArray("007\r\nx") << QByteArray("007\r\nx");
    QTest::newRow("read-only: zero stays")
        << InputMode::readOnly << QByteArray("0") << QByteArray("0");
}

void InputRulesTest::normalizeInput()
{
    QFETCH(InputMode, mode);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, rewritten);
    QCOMPARE(QByteArray::fromStdString(corvane::normalizeInput(mode, text.toStdString())),
             rewritten);
}

// Runs without creating an application object, since these rules are plain functions and need no
// widgets.
QTEST_APPLESS_MAIN(InputRulesTest)
#include "ui_input_rules_test.moc"
