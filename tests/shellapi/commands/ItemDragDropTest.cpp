// Dragging items' paths and dropping them on windows that accept them: what the drop target
// tells its parent, when it asks, and what a drag of this process's offers and hands over.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/shellapi/commands/ItemClipboard.h"
#include "platform/shellapi/commands/ItemDragDrop.h"
#include "tests/support/ItemDrops.h"
#include "tests/win/WindowTestSupport.h"

namespace {

using Paths = std::vector<std::optional<std::u16string>>;

// One notice as the parent got it, copied while the handler runs so that a test can look at it
// after the drag is over. An item whose path is null keeps its place as an empty optional.
struct Heard {
    UINT code;
    HWND source;
    Paths paths;
};

class ItemDragDropTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        parent = MakeTopLevel();
        target = MakeChild(parent, 5);
        source = MakeChild(parent, 6, 120);
        ASSERT_TRUE(AcceptItemDrops(target, TRUE));
        // Only item drag notices sent to the parent are recorded and answered. Everything else
        // gets `nullopt`, so the messages of the other windows and the parent's own traffic do not
        // reach the counts that the tests check.
        TestWindowHandler() = [this](HWND window, UINT message, WPARAM,
                                     LPARAM lParam) -> std::optional<LRESULT> {
            if (window != parent || message != WM_NOTIFY)
                return std::nullopt;
            const auto* drop = reinterpret_cast<const NMITEMDROP*>(lParam);
            if (drop->hdr.code != NM_ITEMDRAGENTER && drop->hdr.code != NM_ITEMDROP)
                return std::nullopt;
            EXPECT_EQ(drop->hdr.hwndFrom, target);
            EXPECT_EQ(drop->hdr.idFrom, 5u);
            Heard heard{drop->hdr.code, drop->hwndSource, {}};
            for (UINT index = 0; index < drop->cItems; ++index)
                heard.paths.push_back(drop->ppszPaths[index]
                                          ? std::optional<std::u16string>(drop->ppszPaths[index])
                                          : std::nullopt);
            notices.push_back(heard);
            return answer;
        };
    }

    HWND parent = nullptr;
    HWND target = nullptr;
    HWND source = nullptr;
    // What the parent replies to both notices. The handler reads it at each one, so a test can
    // change it between two drags.
    LRESULT answer = TRUE;
    std::vector<Heard> notices;
};

TEST_F(ItemDragDropTest, AnotherProgramsDropIsOfferedWithItsPathsAndTheAnswerDecides) {
    const std::unique_ptr<QMimeData> data = UriListData({
        "file:///home/user/caf%E9%20au%20lait.txt", // bytes that are no UTF-8
        "FILE://localhost/tmp/a%23b.txt?query#fragment",
        "file:/tmp/short form",
        "https://example.org/file.txt",
        "file://elsewhere.example/tmp/x.txt",
    });
    // The lone byte E9 is no UTF-8 and arrives as 0xDC00 + 0xE9 = 0xDCE9. `%23` becomes `#`, while
    // the bare `?query` and `#fragment` are dropped. Another scheme or another host gives a null
    // path, not a missing entry, so five URIs make five items.
    const Paths expected{u"/home/user/caf\xDCE9 au lait.txt", u"/tmp/a#b.txt", u"/tmp/short form",
                         std::nullopt, std::nullopt};

    answer = FALSE;
    DropOutcome outcome = PlayDrop(target, *data);
    EXPECT_FALSE(outcome.entered);
    EXPECT_FALSE(outcome.taken);
    ASSERT_EQ(notices.size(), 1u) << "a refused drag hears of no drop";
    EXPECT_EQ(notices[0].code, NM_ITEMDRAGENTER);
    // No window of this process started the drag, so there is no source to name.
    EXPECT_EQ(notices[0].source, nullptr);
    EXPECT_EQ(notices[0].paths, expected);

    notices.clear();
    answer = TRUE;
    outcome = PlayDrop(target, *data);
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.taken);
    // The list was cleared before this drag, so the two notices are its enter and then its drop,
    // and the drop carries the same paths as the enter did.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].code, NM_ITEMDROP);
    EXPECT_EQ(notices[1].paths, expected);

    // A drag that leaves again is no drop.
    notices.clear();
    outcome = PlayDrop(target, *data, true);
    EXPECT_TRUE(outcome.entered);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, NM_ITEMDRAGENTER);

    // A window that no longer accepts drops asks nobody.
    notices.clear();
    ASSERT_TRUE(AcceptItemDrops(target, FALSE));
    // The answer is still TRUE here, so the refusal can only come from the window having been
    // taken off the list.
    EXPECT_FALSE(PlayDrop(target, *data).entered);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ItemDragDropTest, ADragOfThisProcessNamesItsSourceAndOffersCopyLocationsData) {
    const std::u16string odd = u"/tmp/caf\xDCE9 50%.txt";
    const std::vector<LPCWSTR> paths{u"/tmp/plain.txt", odd.c_str()};
    QByteArray offered;
    QString text;
    DropOutcome outcome;
    // The callback plays the part of the drop target while DoDragItemPaths runs, and the effect it
    // returns becomes the result of that call. The variables it fills are declared before it, so
    // they outlive it and still hold the last drag's values when they are checked.
    const ScopedDragAnswer hand([&](HWND from, const QMimeData& data) -> DWORD {
        EXPECT_EQ(from, source);
        offered = data.data(QStringLiteral("text/uri-list"));
        text = data.text();
        outcome = PlayDrop(target, data);
        return outcome.taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    });
    EXPECT_EQ(DoDragItemPaths(source, 2, paths.data()), DROPEFFECT_COPY);
    EXPECT_EQ(offered.toStdString(),
              LocationsUriList({"/tmp/plain.txt", "/tmp/caf\xe9 50%.txt"}).toStdString());
    // The byte E9 is escaped as it stands, the space becomes `%20` and the percent sign `%25`, so
    // decoding gives back the very bytes of the name. Each URI ends with CR LF, the last one too.
    EXPECT_EQ(offered.toStdString(), "file:///tmp/plain.txt\r\nfile:///tmp/caf%E9%2050%25.txt\r\n");
    // The text names the path that is not UTF-8 by its URI, as Copy Location does.
    EXPECT_EQ(text.toStdU16String(), u"/tmp/plain.txt\nfile:///tmp/caf%E9%2050%25.txt");
    ASSERT_EQ(notices.size(), 2u);
    for (const Heard& heard : notices) {
        EXPECT_EQ(heard.source, source);
        EXPECT_EQ(heard.paths, (Paths{u"/tmp/plain.txt", odd}));
    }

    notices.clear();
    answer = FALSE;
    EXPECT_EQ(DoDragItemPaths(source, 2, paths.data()), DROPEFFECT_NONE);
    EXPECT_FALSE(outcome.entered);
    EXPECT_EQ(DoDragItemPaths(source, 0, paths.data()), DROPEFFECT_NONE) << "nothing to drag";
    // The one notice is the enter that was refused. The drag of no items adds none, although the
    // pointer it was given is valid.
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ItemDragDropTest, OnlyLiveWindowsAcceptDrops) {
    // The handle belonged to a real window, so this checks for a window that is gone, not for a
    // value that never named one.
    HWND gone = MakeChild(parent, 7);
    DestroyWindow(gone);
    EXPECT_FALSE(AcceptItemDrops(gone, TRUE));
    EXPECT_EQ(DoDragItemPaths(gone, 0, nullptr), DROPEFFECT_NONE);
}

} // namespace
