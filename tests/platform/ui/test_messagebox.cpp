// The one road of every message box: a hook for tests in the process, a
// record file and scripted answers for tests that run the program.
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MessageBox, HookSeesEveryBoxAndAnswersIt)
{
    std::vector<MessageBoxCall> calls;
    // The hook holds a reference to the local vector, so it has to be removed before the test
    // ends. Its answer comes back unchanged, even IDNO from a box that has only an OK button.
    SetMessageBoxHook([&](const MessageBoxCall& c) {
        calls.push_back(c);
        return IDNO;
    });
    AfxSetAppTitle("ブリンケルトデザイナー3"_sj);
    EXPECT_EQ(MessageBox(nullptr, "本文"_sj, "見出し"_sj, MB_YESNO | MB_ICONSTOP), IDNO);
    EXPECT_EQ(AfxMessageBox("a"), IDNO);
    EXPECT_EQ(AfxMessageBox("b", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox("c", MB_RETRYCANCEL), IDNO);
    SetMessageBoxHook(nullptr);

    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, "本文"_sj);
    EXPECT_EQ(calls[0].caption, "見出し"_sj);
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONSTOP);
    // The class library's box: the application's title, and an icon by its buttons.
    EXPECT_EQ(calls[1].caption, "ブリンケルトデザイナー3"_sj);
    // The first AfxMessageBox call gave no type and is seen as an OK box with the exclamation
    // icon. Yes/No gains the question icon, while Retry/Cancel gains none.
    EXPECT_EQ(calls[1].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(calls[2].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[3].type, MB_RETRYCANCEL);
}

TEST(MessageBox, DefaultAnswerIsTheDefaultButton)
{
    // The MB_DEFBUTTON bits pick the button by position: the third of Yes, No, Cancel is Cancel. A
    // position the box does not have, such as the third of a lone OK, falls back to the first
    // button, and icon bits change nothing.
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},         {MB_OKCANCEL, IDOK},           {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},     {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT}, {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, IDOK}, {MB_YESNO | MB_ICONSTOP, IDYES},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBox, RecordFileAndScriptedAnswers)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("boxes.txt");
    setenv("BRINKELT_MESSAGEBOX_RECORD", record.toLocal8Bit().constData(), 1);
    // The answers are button ids, used up one per box in order: 7 is IDNO and 2 is IDCANCEL.
    setenv("BRINKELT_MESSAGEBOX_ANSWERS", "7,2", 1);
    EXPECT_EQ(MessageBox(nullptr, "一行目\n二行目\\"_sj, "題"_sj, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "x", "t", MB_OKCANCEL), IDCANCEL);
    // The script has run out: the default button answers.
    EXPECT_EQ(MessageBox(nullptr, "y", "t", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // Recording does not depend on the script: the next box is still written to the file, and its
    // default button answers.
    unsetenv("BRINKELT_MESSAGEBOX_ANSWERS");
    EXPECT_EQ(MessageBox(nullptr, "z", "t\tab", MB_OK), IDOK);
    unsetenv("BRINKELT_MESSAGEBOX_RECORD");

    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each box is one line of caption, type in decimal and text, parted by tabs. 36 is MB_YESNO
    // (4) plus MB_ICONQUESTION (32), and 260 is 4 plus MB_DEFBUTTON2 (256). Line breaks, tabs and
    // backslashes inside a field are escaped, so a text of two lines cannot break the record
    // apart.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString::fromUtf8("題\t36\t一行目\\n二行目\\\\\n"
                                "t\t1\tx\n"
                                "t\t260\ty\n"
                                "t\\tab\t0\tz\n"));
    // Neither the group nor others may read the record.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

} // namespace
