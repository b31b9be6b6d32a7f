/*
 * Runs the open and save prompts without showing a dialog: a hook records what each prompt was
 * asked for and supplies the answer. The tests then compare the recorded request and the path and
 * title buffers that the caller gets back.
 */
#include "controls/CCommonFileDlg.h"

#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include <string>

TEST(CCommonFileDlg, ThePromptsAreFilledTheSameWayAndAnswerInTheCallersBuffers)
{
    FileDialogCall seen;
    CString answer;
    // An empty answer plays the user's cancel; any other text becomes the chosen path.
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        seen = call;
        if (answer.IsEmpty())
            return false;
        chosen = answer;
        return true;
    });
    // Names and patterns alternate, each ended by a null, and the literal's own final null closes
    // the list. This one gives two pairs, the second being All with *.*.
    const char filter[] = "Pictures\0*.png;*.jpg\0All\0*.*\0";
    CString path = "/old/name.png", title = "name.png";

    answer = "/photos/house.jpg";
    EXPECT_EQ(CCommonFileDlg::Open(nullptr, path, title, "Open", filter, "/photos", 260), 0);
    EXPECT_EQ(std::string(path.GetString()), "/photos/house.jpg");
    EXPECT_EQ(std::string(title.GetString()), "house.jpg");
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.flags, DWORD(0x1004));
    EXPECT_EQ(std::string(seen.title.GetString()), "Open");
    EXPECT_EQ(std::string(seen.folder.GetString()), "/photos");
    // The dialog never proposes the name the buffers held.
    EXPECT_TRUE(seen.fileName.IsEmpty());
    ASSERT_EQ(seen.filters.size(), 2u);
    EXPECT_EQ(std::string(seen.filters[1].first.GetString()), "All");
    EXPECT_EQ(std::string(seen.filters[1].second.GetString()), "*.*");

    answer = "/new/file.kzb";
    EXPECT_EQ(CCommonFileDlg::Save(nullptr, path, title, "Save", filter, "/new", 260), 0);
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.flags, DWORD(0x4));

    // Cancel, and a path longer than the buffer, answer 1 with empty buffers.
    const struct {
        const char* answer;
        int buffer;
    } failures[] = {{"", 260}, {"/a/very/long/name.png", 10}};
    for (const auto& f : failures) {
        answer = f.answer;
        // Filled again each round, so that an empty path proves the call cleared it. The second
        // answer has 21 characters against a buffer of 10.
        path = "kept?";
        EXPECT_EQ(CCommonFileDlg::Open(nullptr, path, title, "Open", filter, "/", f.buffer), 1);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_TRUE(title.IsEmpty());
    }
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    SetFileDialogHook({});
}
