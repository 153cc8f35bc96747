// The shell's context menu: which commands it offers for each kind of item, and what Open, Copy
// Location and Properties do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/shellapi/commands/ItemContextMenu.h"
#include "platform/win/WindowApi.h"
#include "tests/shellapi/ContextMenuFixture.h"

namespace {

using Texts = std::vector<std::u16string>;

// The expected menus, from most to least: items with a path that can be trashed, items with a path
// that cannot (Home, a drive, the Desktop), and items that offer no location to copy. Separators
// appear as "-", as MenuTexts writes them.
const Texts fullMenu{u"Open", u"-", u"Copy Location", u"Move to Trash", u"-", u"Properties"};
const Texts placeMenu{u"Open", u"-", u"Copy Location", u"-", u"Properties"};
const Texts virtualMenu{u"Open", u"-", u"Properties"};

// Sets up two Desktop files of 5,000 and 5 bytes, one folder in Home and one trashed file of 1,500
// bytes. The sizes and names are repeated in the expected texts of the tests, so changing one here
// means changing those too.
class ShellContextMenuTest : public ContextMenuTest {
protected:
    void SetUp() override {
        ContextMenuTest::SetUp();
        WriteFixtureFile(desktop + "/notes.txt", std::string(5000, 'n'));
        WriteFixtureFile(desktop + "/other.txt", "12345");
        MakeFixtureFolder(home + "/Projects");
        const std::string trash = dataHome + "/Trash";
        // A trashed item is a pair: the content under files and, under info, a record of the same
        // name plus ".trashinfo" that holds its origin and deletion time.
        WriteFixtureFile(trash + "/files/old.txt", std::string(1500, 'o'));
        WriteFixtureFile(trash + "/info/old.txt.trashinfo",
                         "[Trash Info]\nPath=/somewhere/else/old.txt\n"
                         "DeletionDate=2024-03-01T10:20:30\n");
        desktopFolder = DesktopFolder();
    }
    void TearDown() override {
        // Members are destroyed only after TearDown has run, so the folder is let go here to be
        // gone before the base class tears down.
        desktopFolder.reset();
        ContextMenuTest::TearDown();
    }
    // Null when the Desktop has no such child, so callers that go on to use the folder assert it
    // first.
    Folder Child(const std::u16string& name) {
        IdList list = ChildNamed(desktopFolder.get(), name);
        return list ? Bind(desktopFolder.get(), list.get()) : nullptr;
    }

    Folder desktopFolder;
};

TEST_F(ShellContextMenuTest, OffersWhatAppliesToEveryKindOfItem) {
    IdList notes = ChildNamed(desktopFolder.get(), u"notes.txt");
    IdList other = ChildNamed(desktopFolder.get(), u"other.txt");
    IdList homeItem = ChildNamed(desktopFolder.get(), u"Home");
    IdList computer = ChildNamed(desktopFolder.get(), u"Computer");
    IdList trash = ChildNamed(desktopFolder.get(), u"Trash");
    // A zeroed list is just the terminator, an empty list, which stands for the folder itself.
    ITEMIDLIST desktopSelf{};
    Folder homeFolder = Child(u"Home");
    Folder computerFolder = Child(u"Computer");
    Folder trashFolder = Child(u"Trash");
    ASSERT_TRUE(homeFolder && computerFolder && trashFolder);
    IdList projects = ChildNamed(homeFolder.get(), u"Projects");
    IdList root = ChildNamed(computerFolder.get(), u"File System");
    IdList trashed = ChildNamed(trashFolder.get(), u"old.txt");

    // The cases borrow list pointers from the IdLists above, which must outlive the loop. A mixed
    // selection gets only what applies to each of its items: notes.txt alone can be trashed, with
    // Home it loses Move to Trash, and with the Trash it loses Copy Location as well.
    const struct {
        const char* what;
        IShellFolder* folder;
        std::vector<PCUITEMID_CHILD> items;
        Texts expected;
    } cases[] = {
        {"the Desktop itself", desktopFolder.get(), {&desktopSelf}, placeMenu},
        {"a file", desktopFolder.get(), {notes.get()}, fullMenu},
        {"two files", desktopFolder.get(), {notes.get(), other.get()}, fullMenu},
        {"a folder", homeFolder.get(), {projects.get()}, fullMenu},
        {"Home", desktopFolder.get(), {homeItem.get()}, placeMenu},
        {"a file with Home", desktopFolder.get(), {notes.get(), homeItem.get()}, placeMenu},
        {"a drive", computerFolder.get(), {root.get()}, placeMenu},
        {"Computer", desktopFolder.get(), {computer.get()}, virtualMenu},
        {"the Trash", desktopFolder.get(), {trash.get()}, virtualMenu},
        {"a file with the Trash", desktopFolder.get(), {notes.get(), trash.get()}, virtualMenu},
        {"a trashed item", trashFolder.get(), {trashed.get()}, virtualMenu},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ContextMenu menu = MenuOf(test.folder, test.items);
        ASSERT_TRUE(menu);
        std::u16string defaultText;
        EXPECT_EQ(MenuTexts(menu.get(), CMF_EXPLORE, &defaultText), test.expected);
        EXPECT_EQ(defaultText, u"Open");
        // CMF_DEFAULTONLY wins over the other flag: one item is left, without separators.
        EXPECT_EQ(MenuTexts(menu.get(), CMF_DEFAULTONLY | CMF_EXPLORE), Texts{u"Open"});
        void* second = nullptr;
        // QueryInterface hands out a reference of its own, which the Release below balances; the
        // menu keeps the one it had.
        ASSERT_EQ(menu->QueryInterface(IID_IContextMenu2, &second), S_OK);
        static_cast<IContextMenu2*>(second)->Release();
    }

    // No menu for nothing, for lists of no folder, or for another interface.
    HRESULT result = S_OK;
    // An empty selection has no item to act on and is refused as a bad argument, not answered with
    // an empty menu.
    EXPECT_FALSE(MenuOf(desktopFolder.get(), {}, &result));
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_FALSE(MenuOf(homeFolder.get(), {&desktopSelf}, &result)) << "only the Desktop's own";
    void* object = nullptr;
    PCUITEMID_CHILD one[] = {notes.get()};
    EXPECT_EQ(desktopFolder->GetUIObjectOf(nullptr, 1, one, IID_IShellFolder, nullptr, &object),
              E_NOINTERFACE);
    // A refused interface must leave the output null, so that a caller never releases something it
    // was not given.
    EXPECT_EQ(object, nullptr);
}

// InvokeCommand and GetCommandString are called here directly, without QueryContextMenu first, so
// the menu has to judge by itself what applies to Computer.
TEST_F(ShellContextMenuTest, CommandsAreFoundByOffsetOrVerbAndRefusedWhereTheyDoNotApply) {
    IdList computer = ChildNamed(desktopFolder.get(), u"Computer");
    ContextMenu menu = MenuOf(desktopFolder.get(), {computer.get()});
    ASSERT_TRUE(menu);
    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    // None of these offsets can run on Computer: 2 is the trash command, as the verb check below
    // shows, and the menu of Computer has no such entry.
    for (UINT offset : {1u, 2u, 9u}) {
        // lpVerb holds either a string pointer or a small number in the pointer's low word; this
        // cast makes the second kind.
        invoke.lpVerb = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(offset));
        EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG) << offset;
    }
    // From here on lpVerb is a real string, so the command is looked up by name.
    invoke.lpVerb = "bogus";
    EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG);
    // "open" on an item without a path opens nothing and fails.
    invoke.lpVerb = "open";
    EXPECT_TRUE(FAILED(menu->InvokeCommand(&invoke)));
    EXPECT_TRUE(xdgOpen->Calls().empty());

    char verb[16] = {};
    // A command's name can be asked for even where the command does not apply. Validation is what
    // tells the two apart: S_FALSE for 2 on Computer, S_OK for 0.
    EXPECT_EQ(menu->GetCommandString(2, GCS_VERBA, nullptr, verb, sizeof verb), S_OK);
    EXPECT_STREQ(verb, "trash");
    EXPECT_EQ(menu->GetCommandString(2, GCS_VALIDATEA, nullptr, nullptr, 0), S_FALSE);
    EXPECT_EQ(menu->GetCommandString(0, GCS_VALIDATEA, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(menu->InvokeCommand(nullptr), E_INVALIDARG);
}

TEST_F(ShellContextMenuTest, OpenHandsEachPathToXdgOpenAsItsOneArgument) {
    // Each name would break a different shortcut: shell metacharacters, bytes that are no UTF-8, a
    // leading dash that could pass for an option, and a newline that would split a line-based
    // record.
    const std::vector<std::string> names = {"plain.txt", "with space & ;$(touch owned)`id`|*.txt",
                                            "caf\xc3\xa9 \xff\xfe.bin", "-starts-with-dash",
                                            "new\nline"};
    for (const std::string& name : names)
        WriteFixtureFile(desktop + "/" + name, "x");
    Folder reread = DesktopFolder();
    size_t started = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The name goes to UTF-16 here and must come back as the same bytes, because the argument
        // is compared with the original string, "\xff\xfe" included.
        IdList item = ChildNamed(reread.get(), Wide(name));
        ASSERT_TRUE(item);
        ContextMenu menu = MenuOf(reread.get(), {item.get()});
        ASSERT_TRUE(menu);
        EXPECT_EQ(Run(menu.get(), u"Open"), S_OK);
        const auto calls = xdgOpen->WaitForCalls(++started);
        ASSERT_EQ(calls.size(), started);
        // Comparing with a vector of one element proves that spaces and newlines did not split the
        // path into several arguments.
        EXPECT_EQ(calls.back(), std::vector<std::string>{desktop + "/" + name});
    }
    // Had a shell expanded the name, its touch command would have made this file, either on the
    // Desktop or in the working directory, which the next line checks.
    EXPECT_FALSE(Exists(desktop + "/owned")) << "no shell ever saw the name";
    EXPECT_FALSE(Exists("owned"));

    // A folder goes to the file manager the same way; several items open one by one.
    Folder homeFolder = Child(u"Home");
    IdList projects = ChildNamed(homeFolder.get(), u"Projects");
    ContextMenu folderMenu = MenuOf(homeFolder.get(), {projects.get()});
    EXPECT_EQ(Run(folderMenu.get(), u"Open"), S_OK);
    EXPECT_EQ(xdgOpen->WaitForCalls(++started).back(),
              std::vector<std::string>{home + "/Projects"});
    IdList notes = ChildNamed(reread.get(), u"notes.txt");
    IdList other = ChildNamed(reread.get(), u"other.txt");
    ContextMenu two = MenuOf(reread.get(), {notes.get(), other.get()});
    EXPECT_EQ(Run(two.get(), u"Open"), S_OK);
    // Five names and one folder make 6 calls so far, and the two files bring it to 8. Just the
    // count is checked, since two separate processes may record in either order.
    started += 2;
    EXPECT_EQ(xdgOpen->WaitForCalls(started).size(), started);
}

// What this process writes to stderr while it lives, into a file.
class CapturedStderr {
public:
    // The real stderr is duplicated before it is replaced, or there would be nothing to go back
    // to.
    explicit CapturedStderr(const std::string& file) : file(file), saved(::dup(STDERR_FILENO)) {
        // O_CLOEXEC covers this descriptor alone. The copy that dup2 puts on stderr does not carry
        // the flag, so programs started meanwhile write to the file too.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Restores stderr but leaves the file, so its text can still be read afterwards.
    ~CapturedStderr() {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    // The text once `done` holds for it, or after ten seconds.
    std::string WaitFor(const std::function<bool(const std::string&)>& done) const {
        // Polled, as writers give no signal. On a timeout the text so far is returned, and the
        // caller's comparison shows what was missing. `done` is free to look at something other
        // than the text.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string text = FileBytes(file);
        while (!done(text) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = FileBytes(file);
        }
        return text;
    }

private:
    std::string file;
    // The duplicate of the original stderr, owned by this object and closed in the destructor.
    int saved;
};

size_t CountLines(const std::string& text) {
    // Counts line ends, so a last line that is still being written does not count as there.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The processes this one started that are not yet reaped, zombies included.
std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end between the listing and this read; the text is then empty, no ")" is
        // found and the entry is skipped.
        const std::string stat = FileBytes(entry.path().string() + "/stat");
        // The program name stands in parentheses and may itself hold spaces or ")", so the fields
        // are read from the last one on: in "12 (a) b) S 7" that yields state S and parent 7.
        // Splitting at spaces would misread it.
        const size_t end = stat.rfind(')');
        if (end == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid())
            children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

// Opening only starts xdg-open: its start's failure fails the command, what it reports later
// goes to stderr with the item.
TEST_F(ShellContextMenuTest, OpenFailsWhenXdgOpenCannotStartAndLogsWhatFailsLater) {
    IdList notes = ChildNamed(desktopFolder.get(), u"notes.txt");
    ContextMenu menu = MenuOf(desktopFolder.get(), {notes.get()});
    ASSERT_TRUE(menu);
    // Code 0 comes first and again last: success logs nothing, also right after a failure.
    const struct {
        int exitCode;
        const char* logged;
    } cases[] = {{0, ""},
                 {1, "syntax error (exit code 1)"},
                 {2, "the file does not exist (exit code 2)"},
                 {3, "no program found to open it (exit code 3)"},
                 {4, "failed (exit code 4)"},
                 {0, ""}};
    size_t started = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.exitCode);
        xdgOpen->SetExitCode(test.exitCode);
        std::string text;
        {
            // The inner block ends the capture before the next case begins, so captures do not
            // nest and each one puts back the real stderr.
            CapturedStderr log(Fixture("stderr") + "/log");
            // S_OK even where the helper will exit with 4: the command reports only the start.
            EXPECT_EQ(Run(menu.get(), u"Open"), S_OK);
            ASSERT_EQ(xdgOpen->WaitForCalls(++started).size(), started);
            // A failing case waits for its line. A silent one has no text to wait for, so it waits
            // until no child process is left.
            text = log.WaitFor([&](const std::string& bytes) {
                return *test.logged ? CountLines(bytes) > 0 : ChildProcesses().empty();
            });
        }
        // The whole text is compared, so a second message or one about another item would fail
        // too.
        if (*test.logged)
            EXPECT_EQ(text, "xdg-open " + desktop + "/notes.txt: " + test.logged + "\n");
        else
            EXPECT_EQ(text, "");
    }
    // With no startable program the failure is known at once and therefore comes back from the
    // command itself.
    xdgOpen->SetStartable(false);
    EXPECT_TRUE(FAILED(Run(menu.get(), u"Open")));
    xdgOpen->SetStartable(true);
}

// A helper that never ends costs the window nothing: all sixteen start while each of them is
// held, their verdicts come in as they end, and none is left unreaped.
TEST_F(ShellContextMenuTest, HungHelpersHoldUpNeitherTheWindowNorEachOther) {
    std::vector<IdList> items;
    std::vector<PCUITEMID_CHILD> children;
    for (int index = 0; index < 16; ++index) {
        const std::string name = "item " + std::to_string(index) + ".txt";
        WriteFixtureFile(desktop + "/" + name, "x");
    }
    Folder reread = DesktopFolder();
    for (int index = 0; index < 16; ++index) {
        // The vector may move its IdLists as it grows, but the lists they own stay put, so the raw
        // pointers in `children` remain valid.
        items.push_back(ChildNamed(reread.get(), Wide("item " + std::to_string(index) + ".txt")));
        ASSERT_TRUE(items.back());
        children.push_back(items.back().get());
    }
    ContextMenu menu = MenuOf(reread.get(), children);
    ASSERT_TRUE(menu);
    // The hold has to be in place before Open runs, or the first helpers could end before they are
    // counted.
    xdgOpen->Hold();
    xdgOpen->SetExitCode(4);
    const std::string logFile = Fixture("stderr") + "/log";
    CapturedStderr log(logFile);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(menu.get(), u"Open"), S_OK);
    // Each held helper would keep a waiting Open for as long as the test lets it live.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(xdgOpen->WaitForCalls(16).size(), 16u);
    // Sixteen at one time shows that no start waited for an earlier helper's end; one after the
    // other, only a single child would be seen while the hold lasts.
    EXPECT_EQ(ChildProcesses().size(), 16u);
    EXPECT_EQ(FileBytes(logFile), "") << "no verdict while they run";

    xdgOpen->Release();
    // One line is due for each helper. They end in no fixed order, so the loop below looks for
    // each line anywhere in the text.
    const std::string text =
        log.WaitFor([](const std::string& bytes) { return CountLines(bytes) == 16; });
    for (int index = 0; index < 16; ++index) {
        // The ".txt" right after the number keeps item 1 from being found in the line of item 11.
        const std::string line = "xdg-open " + desktop + "/item " + std::to_string(index) +
                                 ".txt: failed (exit code 4)\n";
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The log says nothing about the process table, so reaping gets its own wait with its own
    // deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ChildProcesses().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Comparing with an empty vector, not just asking empty(), makes a failure print the process
    // IDs that were left.
    EXPECT_EQ(ChildProcesses(), std::vector<pid_t>{}) << "every helper is reaped";
}

TEST_F(ShellContextMenuTest, CopyLocationPutsThePathsOnTheClipboardAsTextAndUris) {
    // Valid UTF-8, but with four kinds of characters that a URI must escape; `raw` below has a
    // byte that is not valid UTF-8 at all.
    const std::string odd = "caf\xc3\xa9 #1%.txt";
    const std::string raw = "raw \xff.txt";
    WriteFixtureFile(desktop + "/" + odd, "x");
    WriteFixtureFile(desktop + "/" + raw, "x");
    Folder reread = DesktopFolder();
    IdList first = ChildNamed(reread.get(), Wide(odd));
    IdList second = ChildNamed(reread.get(), Wide(raw));
    IdList third = ChildNamed(reread.get(), u"notes.txt");
    ContextMenu menu = MenuOf(reread.get(), {first.get(), second.get(), third.get()});
    ASSERT_TRUE(menu);
    // Emptied first, so that content left by an earlier test cannot pass for this command's.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(Run(menu.get(), u"Copy Location"), S_OK);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // Plain text is UTF-8 once it leaves the process: a path that is not goes as its URI.
    const std::string rawUri = "file://" + desktop + "/raw%20%FF.txt";
    // The paths keep the order of the selection, with a newline between them and none after the
    // last.
    EXPECT_EQ(data->text().toUtf8().toStdString(),
              desktop + "/" + odd + "\n" + rawUri + "\n" + desktop + "/notes.txt");
    const std::string uris = data->data("text/uri-list").toStdString();
    // Unlike the plain text, each URI ends with CR LF, the last one too. The space becomes %20,
    // "#" %23 and "%" %25; a bare "#" would start a fragment and cut the path short.
    EXPECT_EQ(uris, "file://" + desktop + "/caf%C3%A9%20%231%25.txt\r\n" + rawUri + "\r\nfile://" +
                        desktop + "/notes.txt\r\n");
    // Reads the same data through Qt's own parser, as a program pasting it would.
    ASSERT_EQ(data->urls().size(), 3);
    EXPECT_EQ(data->urls()[2].toLocalFile().toStdString(), desktop + "/notes.txt");
}

TEST_F(ShellContextMenuTest, MoveToTrashMovesTheItemsOrFailsLeavingThemInPlace) {
    IdList notes = ChildNamed(desktopFolder.get(), u"notes.txt");
    IdList other = ChildNamed(desktopFolder.get(), u"other.txt");
    ContextMenu menu = MenuOf(desktopFolder.get(), {notes.get(), other.get()});
    ASSERT_TRUE(menu);
    EXPECT_EQ(Run(menu.get(), u"Move to Trash"), S_OK);
    EXPECT_FALSE(Exists(desktop + "/notes.txt"));
    EXPECT_FALSE(Exists(desktop + "/other.txt"));
    // The content is compared in the trash, so the file was moved there and not merely removed
    // from the Desktop.
    EXPECT_EQ(FileBytes(dataHome + "/Trash/files/other.txt"), "12345");

    // An item without a usable trash stays where it is, and the command fails.
    const std::string volume = home + "/mounts/stuck";
    MakeFixtureFolder(volume);
    // The mount table now lists the folder as a file system of its own below the root mount 22, so
    // its items belong in a trash on that volume and not in the home trash.
    SetMountInfo("60 22 8:70 / " + volume + " rw - ext4 /dev/sdf1 rw\n");
    // A regular file takes the place of the user's trash folder on this volume, so that folder
    // cannot be made.
    WriteFixtureFile(volume + "/.Trash-" + std::to_string(::getuid()), "a file");
    WriteFixtureFile(volume + "/stuck.txt", "stuck");
    Folder volumeFolder = BindPath(volume);
    ASSERT_TRUE(volumeFolder);
    IdList stuck = ChildNamed(volumeFolder.get(), u"stuck.txt");
    ContextMenu stuckMenu = MenuOf(volumeFolder.get(), {stuck.get()});
    EXPECT_TRUE(FAILED(Run(stuckMenu.get(), u"Move to Trash")));
    EXPECT_EQ(FileBytes(volume + "/stuck.txt"), "stuck");
}

TEST_F(ShellContextMenuTest, PropertiesShowTheItemsFacts) {
    const std::string notes = desktop + "/notes.txt";
    ::chmod(notes.c_str(), 0640);
    // The two entries are access and modification time; a fixed second makes the Modified line
    // predictable. The mode 0640 set above is what reads as -rw-r-----.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimensat(AT_FDCWD, notes.c_str(), times, 0);
    IdList item = ChildNamed(desktopFolder.get(), u"notes.txt");
    ContextMenu menu = MenuOf(desktopFolder.get(), {item.get()});
    ASSERT_TRUE(menu);
    // The type's name depends on the system, so the expected text is asked of the shell. With
    // SHGFI_PIDL the first argument is an item list, although its parameter is declared as a
    // string.
    SHFILEINFOW type{};
    IdList absolute = ParsePath(notes);
    ASSERT_TRUE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute.get()), 0, &type, sizeof type,
                               SHGFI_PIDL | SHGFI_TYPENAME));
    std::u16string title;
    const std::vector<PropertyLine> lines = PropertiesOf(menu.get(), &title);
    EXPECT_EQ(title, u"notes.txt Properties");
    // Kilobytes are rounded up: 5,000 / 1,024 is 4.88 and shows as 5 KB, with the exact count
    // beside it.
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"Name:", u"notes.txt"},
        {u"Type:", type.szTypeName},
        {u"Location:", Wide(desktop)},
        {u"Size:", u"5 KB (5,000 bytes)"},
        {u"Modified:", PropertyDateText(1700000000)},
        {u"Permissions:", u"-rw-r-----"},
    };
    // The sizes must agree before the loop indexes both vectors together.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].label, expected[index].first);
        EXPECT_EQ(lines[index].value, expected[index].second) << Bytes(expected[index].first);
    }

    // A folder has no size; several items show their count and total size.
    Folder homeFolder = Child(u"Home");
    IdList projects = ChildNamed(homeFolder.get(), u"Projects");
    ContextMenu folderMenu = MenuOf(homeFolder.get(), {projects.get()});
    std::vector<PropertyLine> folderLines = PropertiesOf(folderMenu.get());
    // Without a Size line the permissions move up to index 4, and their first letter is d for a
    // directory.
    ASSERT_EQ(folderLines.size(), 5u);
    EXPECT_EQ(folderLines[2].value, Wide(home));
    EXPECT_EQ(folderLines[4].value.substr(0, 1), u"d");
    IdList other = ChildNamed(desktopFolder.get(), u"other.txt");
    IdList homeItem = ChildNamed(desktopFolder.get(), u"Home");
    ContextMenu many = MenuOf(desktopFolder.get(), {item.get(), other.get(), homeItem.get()});
    const std::vector<PropertyLine> manyLines = PropertiesOf(many.get());
    // Home counts as one of the three items but adds nothing to the size: 5,000 + 5 = 5,005 bytes.
    ASSERT_EQ(manyLines.size(), 2u);
    EXPECT_EQ(manyLines[0].value, u"3");
    EXPECT_EQ(manyLines[1].value, u"5 KB (5,005 bytes)");
}

Texts LabelsOf(const std::vector<PropertyLine>& lines) {
    Texts labels;
    for (const PropertyLine& line : lines)
        labels.push_back(line.label);
    return labels;
}

TEST_F(ShellContextMenuTest, TheMenuAndThePropertiesSpeakTheUsersLanguage) {
    // desktopFolder was made in SetUp, before this change, and still has to answer in German:
    // names and menus are worded when asked for. The base fixture restores the variable.
    SetEnvironment("LANGUAGE", "de");
    IdList notes = ChildNamed(desktopFolder.get(), u"notes.txt");
    IdList other = ChildNamed(desktopFolder.get(), u"other.txt");
    // The language also changes item names, so Computer and the Trash have to be looked up by
    // their German ones here.
    IdList computer = ChildNamed(desktopFolder.get(), u"Rechner");
    ASSERT_TRUE(computer);
    ContextMenu menu = MenuOf(desktopFolder.get(), {notes.get()});
    ASSERT_TRUE(menu);
    std::u16string defaultText;
    EXPECT_EQ(MenuTexts(menu.get(), CMF_EXPLORE, &defaultText),
              (Texts{u"Öffnen", u"-", u"Ort kopieren", u"In den Papierkorb verschieben", u"-",
                     u"Eigenschaften"}));
    EXPECT_EQ(defaultText, u"Öffnen");

    std::u16string title;
    const std::vector<PropertyLine> lines = PropertiesOf(menu.get(), &title, u"Eigenschaften");
    EXPECT_EQ(title, u"Eigenschaften von notes.txt");
    ASSERT_EQ(LabelsOf(lines),
              (Texts{u"Name:", u"Typ:", u"Ort:", u"Größe:", u"Geändert:", u"Zugriffsrechte:"}));
    // Only the words follow LANGUAGE. The comma comes from Qt's default locale, which this test
    // leaves alone.
    EXPECT_EQ(lines[3].value, u"5 KB (5,000 Bytes)") << "digits as the locale groups them";

    ContextMenu computerMenu = MenuOf(desktopFolder.get(), {computer.get()});
    ASSERT_TRUE(computerMenu);
    const std::vector<PropertyLine> computerLines =
        PropertiesOf(computerMenu.get(), &title, u"Eigenschaften");
    EXPECT_EQ(title, u"Eigenschaften von Rechner");
    ASSERT_GE(computerLines.size(), 2u);
    EXPECT_EQ(computerLines[1].value, u"Systemordner");

    ContextMenu many = MenuOf(desktopFolder.get(), {notes.get(), other.get()});
    ASSERT_TRUE(many);
    EXPECT_EQ(LabelsOf(PropertiesOf(many.get(), &title, u"Eigenschaften")),
              (Texts{u"Objekte:", u"Gesamtgröße:"}));
    // With several items the title names none of them.
    EXPECT_EQ(title, u"Eigenschaften");

    Folder trashFolder = Child(u"Papierkorb");
    ASSERT_TRUE(trashFolder);
    IdList trashed = ChildNamed(trashFolder.get(), u"old.txt");
    ContextMenu trashedMenu = MenuOf(trashFolder.get(), {trashed.get()});
    ASSERT_TRUE(trashedMenu);
    // A trashed item has two lines, its origin and deletion time, where an ordinary file has one
    // for its location.
    EXPECT_EQ(LabelsOf(PropertiesOf(trashedMenu.get(), nullptr, u"Eigenschaften")),
              (Texts{u"Name:", u"Typ:", u"Ursprünglicher Ort:", u"Gelöscht:", u"Größe:",
                     u"Geändert:", u"Zugriffsrechte:"}));
}

TEST_F(ShellContextMenuTest, PropertiesOfATrashedItemShowWhereItCameFromAndWhen) {
    Folder trashFolder = Child(u"Trash");
    IdList trashed = ChildNamed(trashFolder.get(), u"old.txt");
    ContextMenu menu = MenuOf(trashFolder.get(), {trashed.get()});
    ASSERT_TRUE(menu);
    const std::vector<PropertyLine> lines = PropertiesOf(menu.get());
    std::vector<std::u16string> labels;
    for (const PropertyLine& line : lines)
        labels.push_back(line.label);
    EXPECT_EQ(labels, (Texts{u"Name:", u"Type:", u"Original Location:", u"Deleted:", u"Size:",
                             u"Modified:", u"Permissions:"}));
    // The record holds the full path /somewhere/else/old.txt; the line shows just the folder that
    // held it.
    EXPECT_EQ(lines[2].value, u"/somewhere/else");
    EXPECT_EQ(lines[3].value, PropertyDeletionDateText("2024-03-01T10:20:30"));
    // The line above would also pass if the helper returned its input unchanged, so the raw form
    // is ruled out separately.
    EXPECT_NE(lines[3].value, u"2024-03-01T10:20:30") << "in the user's locale";
    // 1,500 / 1,024 is 1.46, rounded up to 2.
    EXPECT_EQ(lines[4].value, u"2 KB (1,500 bytes)");
}

// Byte counts read as the user's locale writes numbers, as the kilobytes beside them do.
TEST_F(ShellContextMenuTest, PropertiesGroupByteCountsAsTheLocaleGroupsThem) {
    const std::string big = desktop + "/big.bin";
    WriteFixtureFile(big, "");
    // Stretches the empty file to 1,500,000 bytes without writing any; the dialog shows this
    // length, not the disk space used.
    ASSERT_EQ(::truncate(big.c_str(), 1500000), 0);
    IdList item = ChildNamed(desktopFolder.get(), u"big.bin");
    ContextMenu menu = MenuOf(desktopFolder.get(), {item.get()});
    ASSERT_TRUE(menu);
    // A default-constructed QLocale is a copy of the current default. That default belongs to the
    // whole process, so it is kept here to be put back at the end.
    const QLocale before;
    // 1,500,000 / 1,024 is 1,464.8, so 1465 KB. The C locale does not group at all, India groups
    // by twos after the first three digits, and France separates with a narrow no-break space.
    const struct {
        QLocale locale;
        std::u16string size;
    } cases[] = {
        {QLocale::c(), u"1465 KB (1500000 bytes)"},
        {QLocale(QLocale::English, QLocale::UnitedStates), u"1,465 KB (1,500,000 bytes)"},
        {QLocale(QLocale::German, QLocale::Germany), u"1.465 KB (1.500.000 bytes)"},
        {QLocale(QLocale::English, QLocale::India), u"1,465 KB (15,00,000 bytes)"},
        {QLocale(QLocale::French, QLocale::France), u"1\u202f465 KB (1\u202f500\u202f000 bytes)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.locale.name().toStdString());
        // The menu was made before the default changes, so the numbers must be formatted each time
        // the properties are asked for.
        QLocale::setDefault(test.locale);
        const std::vector<PropertyLine> lines = PropertiesOf(menu.get());
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[3].label, u"Size:");
        EXPECT_EQ(lines[3].value, test.size);
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // One byte rounds up to a whole kilobyte and takes the singular, while zero stays 0 KB with
    // the plural. The words remain English under a German QLocale.
    EXPECT_EQ(PropertySizeText(1), u"1 KB (1 byte)");
    EXPECT_EQ(PropertySizeText(0), u"0 KB (0 bytes)");
    QLocale::setDefault(before);
}

TEST_F(ShellContextMenuTest, ThePropertiesDialogClosesWithOkOrEscape) {
    const std::vector<PropertyLine> lines = {{u"Name:", u"notes.txt"}, {u"Size:", u"5 KB"}};
    // Each way to close is a function run on the open dialog. The assertion in the OK case leaves
    // only that function, not the test.
    const struct {
        const char* how;
        std::function<void(QWidget*)> close;
    } cases[] = {
        {"Escape", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"OK",
         [](QWidget* dialog) {
             QPushButton* ok = dialog->findChild<QPushButton*>();
             ASSERT_TRUE(ok);
             QTest::mouseClick(ok, Qt::LeftButton);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.how);
        QStringList shown;
        bool normalPointer = false;
        // ShowPropertiesDialog returns only once the dialog is closed, so the checks are queued
        // beforehand and run inside the dialog's event loop. They must end by closing it, or the
        // test would never go on.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), "notes.txt Properties");
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shown << label->text();
            // The override cursor has to be gone while the user works in the dialog. The flag
            // starts as false, so it also fails the test if this function never gets here.
            normalPointer = QGuiApplication::overrideCursor() == nullptr;
            test.close(dialog);
        });
        BeginWaitCursorOverride(); // as while a command runs
        ShowPropertiesDialog(nullptr, u"notes.txt Properties", lines);
        // The dialog lifts the wait cursor only for its own time: the depth of 1 set before the
        // call is there again after it.
        EXPECT_EQ(WaitCursorDepth(), 1);
        EXPECT_TRUE(QGuiApplication::overrideCursor()) << "the wait cursor is back";
        // Balances the Begin above, so the next case starts again from depth zero.
        EndWaitCursorOverride();
        EXPECT_TRUE(normalPointer);
        // Labels come in the order of the lines, each followed by its value.
        EXPECT_EQ(shown, (QStringList{"Name:", "notes.txt", "Size:", "5 KB"}));
    }
}

} // namespace
