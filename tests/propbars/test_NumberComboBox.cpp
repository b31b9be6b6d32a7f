/*
 * Tests when the number box reports a value and how it takes one from code. BoxWindow shows the
 * box beside a second control, so that focus can really move, and records the committed texts in
 * order. A test acts on the window through its small helpers and compares that record.
 */
#include "platform/text/CString.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelNumberComboBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

// A box in a window with a second control to take the focus away.
struct BoxWindow {
    BoxWindow()
    {
        box = new qelNumberComboBox(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        SetDlgCtrlID(box, 1063);
        for (const char* t : {"0.1mm", "0.5mm", "1mm", "2mm"})
            box->AddString(t);
        QObject::connect(box, &qelNumberComboBox::committed, [this](int id, const CString& text) {
            // The signal must carry the control id set above, as receivers tell boxes apart by it.
            EXPECT_EQ(id, 1063);
            sent.push_back(std::string(text.GetString()));
        });
        window.show();
        window.activateWindow();
        // Focus changes reach the widgets only while their window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Type(const char* text)
    {
        box->setFocus();
        // Selecting first makes the keys replace the old text instead of adding to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(text));
    }
    void Enter() { QTest::keyClick(box->lineEdit(), Qt::Key_Return); }
    void EnterToBox() { QTest::keyClick(box, Qt::Key_Return); }
    void Leave() { other->setFocus(); }

    // Before the window: closing the window takes the focus from the box.
    std::vector<std::string> sent;
    // Members are destroyed in reverse order, so a commit caused by closing the window still finds
    // the list alive. The window owns the box and the line edit as their Qt parent.
    QWidget window;
    qelNumberComboBox* box;
    QLineEdit* other;
};

} // namespace

TEST(NumberComboBox, CommitsOnEnterOnLeavingAndOnAPick)
{
    struct Case {
        const char* name;
        void (*act)(BoxWindow&);
        std::vector<std::string> sent;
    };
    // Letters and negative numbers fall back to 0.1mm, the first entry, while 0.25 is passed on as
    // typed, without a unit. Enter and leaving commit separately, so doing both reports the value
    // twice.
    const Case cases[] = {
        {"letters and Enter", [](BoxWindow& w) { w.Type("abc"); w.Enter(); }, {"0.1mm"}},
        {"-3 on leaving", [](BoxWindow& w) { w.Type("-3"); w.Leave(); }, {"0.1mm"}},
        {"a value, Enter, leaving", [](BoxWindow& w) { w.Type("0.25"); w.Enter(); w.Leave(); }, {"0.25", "0.25"}},
        {"a pick, then Enter",
         [](BoxWindow& w) {
             w.box->setFocus();
             w.box->setCurrentIndex(1);
             // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so
             // the pick is completed by hand.
             emit w.box->activated(1);
             w.Enter();
         },
         {"0.5mm", "0.5mm"}},
        {"typing alone", [](BoxWindow& w) { w.Type("3"); }, {}},
        // The key goes to the box, which has the focus; an item's text
        // made Qt's return handling commit it a second time.
        {"an item's text, Enter to the box", [](BoxWindow& w) { w.Type("1mm"); w.EnterToBox(); }, {"1mm"}},
        {"another text, Enter to the box", [](BoxWindow& w) { w.Type("0.3mm"); w.EnterToBox(); }, {"0.3mm"}},
        {"letters, Enter to the box", [](BoxWindow& w) { w.Type("x"); w.EnterToBox(); }, {"0.1mm"}},
    };
    for (const Case& c : cases) {
        // A new window per case; the comparison comes before it closes, so closing cannot add to
        // the record.
        BoxWindow w;
        c.act(w);
        EXPECT_EQ(w.sent, c.sent) << c.name;
    }
}

TEST(NumberComboBox, SetValueTextSelectsAnEqualValueOrAddsOnce)
{
    BoxWindow w;
    // Matched by value, not by spelling: 1.0mm selects the existing 1mm and the count stays at 4.
    w.box->SetValueText("1.0mm");
    EXPECT_EQ(w.box->currentText(), QStringLiteral("1mm"));
    EXPECT_EQ(w.box->GetCount(), 4);
    w.box->SetValueText("1.5mm");
    EXPECT_EQ(w.box->currentText(), QStringLiteral("1.5mm"));
    EXPECT_EQ(w.box->GetCount(), 5);
    w.box->SetValueText("1.5mm");
    EXPECT_EQ(w.box->GetCount(), 5);
    // The added value stands at the end, index 4 of 5, not sorted in between 1mm and 2mm.
    EXPECT_EQ(w.box->currentIndex(), 4);
    // Setting the value from code must not look like input by the user.
    EXPECT_TRUE(w.sent.empty());
}

TEST(NumberComboBox, AnUntouchedEmptyBoxCommitsNothingOnLeaving)
{
    BoxWindow w;
    w.box->ClearText();
    w.box->setFocus();
    w.Leave();
    EXPECT_TRUE(w.sent.empty());
}
