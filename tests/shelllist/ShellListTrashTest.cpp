// The Trash folder in a shell list: trashed items show the size and time of the trashed file.
#include <gtest/gtest.h>

#include "tests/shelllist/ShellListFixture.h"

namespace {

TEST_F(ShellListTest, TrashedItemsShowTheSizeAndTimeOfTheTrashedFile) {
    const std::string dataHome = Fixture("data");
    SetEnvironment("XDG_DATA_HOME", dataHome);
    const std::string trash = dataHome + "/Trash";
    WriteSizedFile(trash + "/files/notes.txt", 5000);
    WriteFixtureFile(trash + "/info/notes.txt.trashinfo",
                     "[Trash Info]\nPath=/home/u/notes.txt\nDeletionDate=2024-03-01T10:20:30\n");
    SetModified(trash + "/files/notes.txt", 1700000000);
    ASSERT_EQ(list->ShowFolderPath(u"trash:///"), S_OK);
    ASSERT_EQ(ColumnTexts(*list, 0), std::vector<std::u16string>{u"notes.txt"});
    EXPECT_EQ(CellOf(*list, u"notes.txt", 1), u"5 KB");
    CString expected;
    list->FormatDateText(1700000000, expected);
    EXPECT_EQ(CellOf(*list, u"notes.txt", 3), expected.AsU16String());
}

} // namespace
