/*
 * Tests what ItemFieldRules makes of typed times and messages, and the box in which NoticeBox
 * shows a notice. The table tests come in pairs: a _data method fills named rows, and the method
 * it is named after runs once for each row and compares exact strings. checkFields puts both
 * fields through the same conversions as the two filters, so a changed filter rule can show up in
 * its rows too. The last test needs an event loop, since the box it opens is modal.
 */
#include "itemfieldrules.h"
#include "noticebox.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class tst_ItemFieldRules : public QObject
{
    Q_OBJECT

private slots:
    void filterTimeInput_data();
    void filterTimeInput();
    void filterMessageInput_data();
    void filterMessageInput();
    void trimBlanksTrimsSpacesOnly();
    void checkFields_data();
    void checkFields();
    void standardNoticeIsAnInformationBox();
};

void tst_ItemFieldRules::filterTimeInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");

    QTest::newRow("full stop becomes a colon") << "9.30" << "9:30";
    QTest::newRow("a and p in upper case") << "9:30a 9:30p" << "9:30A9:30P";
    QTest::newRow("AM and PM lose the M") << "9:30 PM" << "9:30P";
    QTest::newRow("letters, blanks, signs dropped") << "x -+,;/bQ" << "";
    // The bytes are an Arabic-Indic three and a fullwidth five. QChar::isDigit() accepts both, so
    // a filter built on it would keep them.
    QTest::newRow("digits of other scripts dropped") << QString::fromUtf8("\xD9\xA3:\xEF\xBC\x95") << ":";
    QTest::newRow("control characters dropped") << "9:30\r\n\t\b" << "9:30";
}

void tst_ItemFieldRules::filterTimeInput()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(ItemFieldRules::filterTimeInput(text), kept);
}

void tst_ItemFieldRules::filterMessageInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");

    QTest::newRow("one line stays") << "Team meeting, room 2 <b>" << "Team meeting, room 2 <b>";
    // A straight double quote would end the field when the file is read back.
    QTest::newRow("quotes become typographic") << "Call \"Bob\" now" << QString::fromUtf8("Call \u201CBob\u201D now");
    QTest::newRow("opening at the start and after a bracket")
        << "\"Hi\" (\"x\") [\"y\"]" << QString::fromUtf8("\u201CHi\u201D (\u201Cx\u201D) [\u201Cy\u201D]");
    QTest::newRow("closing after a letter or a sign") << "a 5\" screen, \"b\".\"" << QString::fromUtf8("a 5\u201D screen, \u201Cb\u201D.\u201D");
    QTest::newRow("after a tab it opens") << "a\t\"b\"" << QString::fromUtf8("a\t\u201Cb\u201D");
    QTest::newRow("line breaks dropped") << "one\r\ntwo\nthree\r" << "onetwothree";
    // The literal is split because b is a hex digit too: unsplit, \xA8b would be read as one
    // escape.
    QTest::newRow("Unicode line separators dropped") << QString::fromUtf8("a\xE2\x80\xA8" "b\xE2\x80\xA9") << "ab";
    QTest::newRow("other controls dropped, tab kept") << QString("a\x01\x1b\x7f\tb") << "a\tb";
    QTest::newRow("accents kept") << QString::fromUtf8("Caf\xC3\xA9") << QString::fromUtf8("Caf\xC3\xA9");
}

void tst_ItemFieldRules::filterMessageInput()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(ItemFieldRules::filterMessageInput(text), kept);
}

void tst_ItemFieldRules::trimBlanksTrimsSpacesOnly()
{
    QCOMPARE(ItemFieldRules::trimBlanks("   "), QString());
    QCOMPARE(ItemFieldRules::trimBlanks("  two  words  "), QStringLiteral("two  words"));
    // A tab is no blank here, unlike in QString::trimmed(), and it also stops the trimming at
    // either end.
    QCOMPARE(ItemFieldRules::trimBlanks(" \tx\t "), QStringLiteral("\tx\t"));
}

using Refusal = ItemFieldRules::CheckedFields::Refusal;

// OK's checks, which the dialogs and the command line share: in this order, on the fields as
// typing would have left them.
void tst_ItemFieldRules::checkFields_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("storedTime");
    QTest::addColumn<QString>("storedMessage");

    QTest::newRow("taken as typed") << "9.30p" << "  Call \"Bob\" " << Refusal::None << "21:30"
                                    << QString::fromUtf8("Call \u201CBob\u201D");
    // Dropping \x01 leaves a leading blank, so the trimming has to come after the filter.
    QTest::newRow("blanks left by a dropped control trimmed") << "9:30" << "\x01 x" << Refusal::None << "09:30" << "x";
    QTest::newRow("no time") << "" << "" << Refusal::TimeBlank << "" << "";
    QTest::newRow("time before message") << "25:00" << "" << Refusal::InvalidTime << "25:00" << "";
    // The filter keeps a, p and a in upper case, so the time is not blank but unreadable, and the
    // filtered text is what stays in the field.
    QTest::newRow("a time of letters does not read") << "half past" << "x" << Refusal::InvalidTime << "APA" << "x";
    // The time is already rewritten as 09:30 although the message is then refused.
    QTest::newRow("message of blanks") << "9:30" << "   " << Refusal::MessageBlank << "09:30" << "";
}

void tst_ItemFieldRules::checkFields()
{
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(Refusal, refusal);
    QFETCH(QString, storedTime);
    QFETCH(QString, storedMessage);

    const ItemFieldRules::CheckedFields fields = ItemFieldRules::checkFields(time, message);
    QCOMPARE(fields.refusal, refusal);
    QCOMPARE(fields.time, storedTime);
    QCOMPARE(fields.message, storedMessage);
    // Indexed by the value of Refusal, so the order must match the enum's: None 0, TimeBlank 1,
    // InvalidTime 2, MessageBlank 3.
    const QString notices[] = {QString(), ItemFieldRules::TimeBlank, ItemFieldRules::InvalidTime, ItemFieldRules::MessageBlank};
    QCOMPARE(fields.notice(), notices[int(refusal)]);
}

void tst_ItemFieldRules::standardNoticeIsAnInformationBox()
{
    QString seen;
    // showNotice() returns only when the box is closed, so the look at it is queued beforehand and
    // runs in the box's own event loop.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = QStringList{box->windowTitle(), box->text(), QString::number(box->icon()),
                           QString::number(box->textFormat()), QString::number(box->buttons().size())}
                   .join('|');
        // Without this click showNotice() would wait for ever.
        box->button(QMessageBox::Ok)->click();
    });
    NoticeBox::standard().showNotice(nullptr, QStringLiteral("<b>Invalid Time!</b>"));
    // Plain text means the tags are shown as typed; the last 1 is the number of buttons.
    QCOMPARE(seen, QStringLiteral("QX Vantle 2.0|<b>Invalid Time!</b>|%1|%2|1")
                       .arg(int(QMessageBox::Information))
                       .arg(int(Qt::PlainText)));
}

VANTLE_TEST_MAIN(tst_ItemFieldRules)
#include "tst_itemfieldrules.moc"
