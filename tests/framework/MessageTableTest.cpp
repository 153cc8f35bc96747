// Message tables dispatched directly, without windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/CommandTarget.h"

namespace {

// Builds small command targets with hand-written message tables, sends them messages and checks
// the result, the handled flag and the recorded calls. A table is a function-local static made on
// the first GetMessageTable call, and its first argument links it to the base's table. Ordinary
// messages go through DispatchMessageTable, mostly by way of Dispatch, and reflected ones through
// DispatchReflected. The recording handlers append to a calls list that derived classes inherit,
// so the order of its strings shows the order of the search across a class and its base.
constexpr UINT WM_TEST_PLAIN = WM_USER + 1;
constexpr UINT WM_TEST_VALUE = WM_USER + 2;
constexpr UINT WM_TEST_BASE_ONLY = WM_USER + 3;
// NOTIFY_HANDLED + 7 serves below as a code without an entry, so no table in that test may use
// 0xFFFFFF07.
constexpr UINT NOTIFY_HANDLED = 0xFFFFFF00u;
constexpr UINT NOTIFY_DECLINED = 0xFFFFFF01u;
// Travels in the high word of WM_COMMAND's wParam, so it has to fit in 16 bits and differ from the
// click code 0 and the accelerator code 1.
constexpr UINT COMMAND_CODE_CHANGED = 0x300;

class BaseTarget : public CCommandTarget {
public:
    // The base's table is fetched with a qualified call, which switches virtual dispatch off. An
    // unqualified call on a derived object would reach the most derived override and could enter a
    // static that is still being initialised.
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<BaseTarget>(
            CCommandTarget::GetMessageTable(), OnCommand(50, &BaseTarget::OnFifty),
            OnMessage(WM_TEST_BASE_ONLY, &BaseTarget::OnBaseOnly),
            OnNotify(NOTIFY_DECLINED, 9, &BaseTarget::OnNotifyFallback));
        return &table;
    }

    // Handlers of both levels write here, so one comparison shows which table answered and in what
    // order.
    std::vector<std::string> calls;

    void OnFifty() { calls.push_back("base 50"); }
    void OnBaseOnly() { calls.push_back("base only"); }
    // Returns void, so it cannot decline: the search ends here. It writes 11 over whatever a
    // declining handler left in the result.
    void OnNotifyFallback(NMHDR*, LRESULT* result) {
        calls.push_back("base notify");
        *result = 11;
    }
};

class DerivedTarget : public BaseTarget {
public:
    // Command 50 and NOTIFY_DECLINED from sender 9 stand in the base's table as well. The tests
    // need that overlap to show which table is searched first and where the search goes after a
    // handler declines.
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<DerivedTarget>(
            BaseTarget::GetMessageTable(), OnMessage(WM_TEST_PLAIN, &DerivedTarget::OnPlain),
            OnMessage(WM_TEST_VALUE, &DerivedTarget::OnValue),
            OnCommand(50, &DerivedTarget::OnFiftyDerived),
            OnCommandCode(60, COMMAND_CODE_CHANGED, &DerivedTarget::OnSixtyChanged),
            OnCommandRange(1000, 1001, &DerivedTarget::OnChoice),
            OnNotify(NOTIFY_HANDLED, 7, &DerivedTarget::OnNotified),
            OnNotify(NOTIFY_DECLINED, 9, &DerivedTarget::OnNotifyDeclined),
            // A base member in the derived table.
            OnCommand(70, &BaseTarget::OnBaseOnly));
        return &table;
    }

    void OnPlain() { calls.push_back("plain"); }
    // The return value becomes the message's result: wParam 4 and lParam 2 give 4 * 100 + 2 = 402.
    LRESULT OnValue(WPARAM wParam, LPARAM lParam) {
        calls.push_back("value");
        return static_cast<LRESULT>(wParam) * 100 + lParam;
    }
    void OnFiftyDerived() { calls.push_back("derived 50"); }
    void OnSixtyChanged() { calls.push_back("60 changed"); }
    void OnChoice(UINT id) { calls.push_back("choice " + std::to_string(id)); }
    void OnNotified(NMHDR* header, LRESULT* result) {
        calls.push_back("notified " + std::to_string(header->idFrom));
        *result = 5;
    }
    // FALSE means not handled, so the search goes on. The 99 is a marker: it would show up in the
    // test if the base's handler did not run afterwards and replace it with 11.
    BOOL OnNotifyDeclined(NMHDR*, LRESULT* result) {
        calls.push_back("declined");
        *result = 99;
        return FALSE;
    }
};

// Has reflected entries alone. They name a code but no sender ID, since a reflected message comes
// back to the control that sent it.
class ReflectingControl : public CCommandTarget {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<ReflectingControl>(
            CCommandTarget::GetMessageTable(),
            OnReflectedNotify(NOTIFY_HANDLED, &ReflectingControl::OnOwnNotify),
            OnReflectedNotify(NOTIFY_DECLINED, &ReflectingControl::OnOwnNotifyPassOn),
            OnReflectedCommand(COMMAND_CODE_CHANGED, &ReflectingControl::OnOwnCommand));
        return &table;
    }

    std::vector<std::string> calls;

    void OnOwnNotify(NMHDR*, LRESULT* result) {
        calls.push_back("own notify");
        *result = 3;
    }
    // Runs and still returns FALSE, which makes DispatchReflected report false; the record proves
    // that the handler was called all the same.
    BOOL OnOwnNotifyPassOn(NMHDR*, LRESULT*) {
        calls.push_back("own notify, parent too");
        return FALSE;
    }
    void OnOwnCommand() { calls.push_back("own command"); }
};

// Its Handler has the same signature as an accepted command handler, so the class is the sole
// reason for the refusal asserted below.
class Unrelated : public CCommandTarget {
public:
    void Handler() {}
};

// Whether a table of Owner accepts a command handler of this member function pointer type.
template <typename Owner, typename Handler>
concept TableAccepts = requires(Handler handler) {
    // The expression is checked for being well-formed and never run, so nullptr is enough for the
    // base table. The refusal has to be part of the declarations, as a constraint or a failed
    // substitution; an assertion inside a function body would not make this concept false.
    MessageTable::Of<Owner>(nullptr, OnCommand(1u, handler));
};

static_assert(TableAccepts<DerivedTarget, void (DerivedTarget::*)()>);
static_assert(TableAccepts<DerivedTarget, void (BaseTarget::*)()>, "a base's handler is fine");
// A pointer to a base's member converts to one of the derived class, but not the other way round:
// a BaseTarget need not be a DerivedTarget, so calling the handler on it would be undefined.
static_assert(!TableAccepts<BaseTarget, void (DerivedTarget::*)()>,
              "a derived class's handler in the base's table is refused");
static_assert(!TableAccepts<DerivedTarget, void (Unrelated::*)()>,
              "an unrelated class's handler is refused");

// Returns the result even when nothing took the message; a caller that needs to tell the two apart
// passes handled.
LRESULT Dispatch(CCommandTarget& target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                 bool* handled = nullptr) {
    // Starts at -1 so that the 0 expected after a void handler must have been written by the
    // dispatch.
    LRESULT result = -1;
    const bool taken = target.DispatchMessageTable(message, wParam, lParam, result);
    if (handled)
        *handled = taken;
    return result;
}

TEST(MessageTableTest, MessagesReachTheirTypedHandlers) {
    DerivedTarget target;
    EXPECT_EQ(Dispatch(target, WM_TEST_PLAIN), 0);
    EXPECT_EQ(Dispatch(target, WM_TEST_VALUE, 4, 2), 402);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"plain", "value"}));
}

TEST(MessageTableTest, CommandRangePassesTheClickedId) {
    DerivedTarget target;
    // MAKEWPARAM puts the ID in the low word and the code in the high word. Both ends of the range
    // are clicked, upper end first, so the record shows the ID of each click and not a fixed one.
    Dispatch(target, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED));
    Dispatch(target, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED));
    // Starts as true, so the false expected below has to come from the dispatch.
    bool handled = true;
    Dispatch(target, WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), 0, &handled);
    EXPECT_FALSE(handled) << "1002 is outside the range";
    EXPECT_EQ(target.calls, (std::vector<std::string>{"choice 1001", "choice 1000"}));
}

TEST(MessageTableTest, CommandEntriesMatchIdAndNotificationCode) {
    DerivedTarget target;
    bool handled = false;
    Dispatch(target, WM_COMMAND, MAKEWPARAM(60, BN_CLICKED), 0, &handled);
    EXPECT_FALSE(handled) << "a code entry does not take clicks";
    Dispatch(target, WM_COMMAND, MAKEWPARAM(60, COMMAND_CODE_CHANGED), 0, &handled);
    EXPECT_TRUE(handled);
    // ID 50 has entries in both tables, and neither may take the code 0x300.
    Dispatch(target, WM_COMMAND, MAKEWPARAM(50, COMMAND_CODE_CHANGED), 0, &handled);
    EXPECT_FALSE(handled) << "a command entry takes clicks, menus and accelerators only";
    // Code 1 marks an accelerator. It goes in through OnCmdMsg, without a WM_COMMAND, and must
    // reach the same derived entry as a click would.
    EXPECT_TRUE(target.OnCmdMsg(50, 1)) << "accelerator";
    EXPECT_EQ(target.calls, (std::vector<std::string>{"60 changed", "derived 50"}));
}

TEST(MessageTableTest, DerivedTableComesBeforeTheBaseTable) {
    DerivedTarget derived;
    Dispatch(derived, WM_COMMAND, MAKEWPARAM(50, 0));
    Dispatch(derived, WM_TEST_BASE_ONLY);
    // The entry for 70 is in the derived table but names a BaseTarget member, hence the second
    // "base only".
    Dispatch(derived, WM_COMMAND, MAKEWPARAM(70, 0));
    EXPECT_EQ(derived.calls, (std::vector<std::string>{"derived 50", "base only", "base only"}));

    // A plain BaseTarget must see none of the derived entries, although the derived table links to
    // its table.
    BaseTarget base;
    Dispatch(base, WM_COMMAND, MAKEWPARAM(50, 0));
    bool handled = true;
    Dispatch(base, WM_TEST_PLAIN, 0, 0, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(base.calls, (std::vector<std::string>{"base 50"}));
}

TEST(MessageTableTest, NotificationsMatchCodeAndSenderId) {
    DerivedTarget target;
    NMHDR header{nullptr, 7, NOTIFY_HANDLED};
    EXPECT_EQ(Dispatch(target, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)), 5);
    NMHDR otherSender{nullptr, 8, NOTIFY_HANDLED};
    bool handled = true;
    Dispatch(target, WM_NOTIFY, 8, reinterpret_cast<LPARAM>(&otherSender), &handled);
    EXPECT_FALSE(handled);
    // An lParam of 0 is a null header, so the dispatch has to test the pointer before it reads a
    // code or sender from it.
    Dispatch(target, WM_NOTIFY, 0, 0, &handled);
    EXPECT_FALSE(handled) << "a notification without its header matches nothing";

    // A handler that declines lets the search go on, to the base's entry.
    NMHDR declined{nullptr, 9, NOTIFY_DECLINED};
    // Two handlers run: the derived one writes 99 and declines, then the base's writes 11, which
    // is what the caller gets.
    EXPECT_EQ(Dispatch(target, WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&declined)), 11);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"notified 7", "declined", "base notify"}));
}

TEST(MessageTableTest, ReflectedEntriesOnlyAnswerReflectedDispatch) {
    ReflectingControl control;
    NMHDR handled{nullptr, 3, NOTIFY_HANDLED};
    NMHDR passOn{nullptr, 3, NOTIFY_DECLINED};
    LRESULT result = 0;
    // The code matches a reflected entry, yet the ordinary dispatch must pass it by. The handler
    // leaves no record here, so "own notify" appears once in the final list.
    EXPECT_FALSE(
        control.DispatchMessageTable(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&handled), result))
        << "a reflected entry is not for the control's own messages";
    EXPECT_TRUE(
        control.DispatchReflected(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&handled), result));
    EXPECT_EQ(result, 3);
    // False here does not mean that no handler ran: "own notify, parent too" is in the record.
    EXPECT_FALSE(
        control.DispatchReflected(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&passOn), result));
    EXPECT_TRUE(
        control.DispatchReflected(WM_COMMAND, MAKEWPARAM(3, COMMAND_CODE_CHANGED), 0, result));
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{"own notify", "own notify, parent too", "own command"}));
}

// A derived control's reflected entries come before its base's, code by code.
class ReflectingDerived : public ReflectingControl {
public:
    // Has no entry for NOTIFY_HANDLED, so that code must fall through to the base's table.
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<ReflectingDerived>(
            ReflectingControl::GetMessageTable(),
            OnReflectedNotify(NOTIFY_DECLINED, &ReflectingDerived::OnDeclineFirst),
            OnReflectedCommand(COMMAND_CODE_CHANGED, &ReflectingDerived::OnDerivedCommand));
        return &table;
    }

    BOOL OnDeclineFirst(NMHDR*, LRESULT*) {
        calls.push_back("derived declines");
        return FALSE;
    }
    void OnDerivedCommand() { calls.push_back("derived command"); }
};

TEST(MessageTableTest, ReflectedEntriesOfADerivedClassComeFirst) {
    ReflectingDerived control;
    NMHDR handled{nullptr, 3, NOTIFY_HANDLED};
    NMHDR passOn{nullptr, 3, NOTIFY_DECLINED};
    NMHDR unknown{nullptr, 3, NOTIFY_HANDLED + 7};
    LRESULT result = 0;
    EXPECT_TRUE(
        control.DispatchReflected(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&handled), result));
    // Both levels decline in turn, derived first, and the dispatch as a whole reports false. If
    // either had returned TRUE, the answer would be true.
    EXPECT_FALSE(
        control.DispatchReflected(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&passOn), result));
    EXPECT_FALSE(
        control.DispatchReflected(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&unknown), result));
    // The null header has to be caught in the reflected path too.
    EXPECT_FALSE(control.DispatchReflected(WM_NOTIFY, 3, 0, result));
    EXPECT_TRUE(
        control.DispatchReflected(WM_COMMAND, MAKEWPARAM(3, COMMAND_CODE_CHANGED), 0, result));
    EXPECT_FALSE(control.DispatchReflected(WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0, result));
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{"own notify", "derived declines", "own notify, parent too",
                                        "derived command"}));
}

// A plain entry for WM_NOTIFY or WM_COMMAND keeps its place among the coded entries.
class PlainNotifyBetween : public DerivedTarget {
public:
    // The order of entries matters: the one for sender 8 must precede the plain WM_NOTIFY entry,
    // which takes whatever reaches it and so hides the notification entries of DerivedTarget.
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<PlainNotifyBetween>(
            DerivedTarget::GetMessageTable(),
            OnNotify(NOTIFY_HANDLED, 8, &PlainNotifyBetween::OnEight),
            OnMessage(WM_NOTIFY, &PlainNotifyBetween::OnAnyNotify),
            OnMessage(WM_COMMAND, &PlainNotifyBetween::OnAnyCommand));
        return &table;
    }

    void OnEight(NMHDR*, LRESULT* result) {
        calls.push_back("eight");
        *result = 8;
    }
    LRESULT OnAnyNotify(WPARAM, LPARAM) {
        calls.push_back("any notify");
        return 1;
    }
    LRESULT OnAnyCommand(WPARAM, LPARAM) {
        calls.push_back("any command");
        return 2;
    }
};

TEST(MessageTableTest, PlainEntriesForNotificationsAndCommandsKeepTheirPlace) {
    PlainNotifyBetween target;
    NMHDR eight{nullptr, 8, NOTIFY_HANDLED};
    NMHDR seven{nullptr, 7, NOTIFY_HANDLED};
    EXPECT_EQ(Dispatch(target, WM_NOTIFY, 8, reinterpret_cast<LPARAM>(&eight)), 8);
    EXPECT_EQ(Dispatch(target, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&seven)), 1)
        << "the plain entry comes before the base's entry for sender 7";
    // A plain entry matches on the message number alone and its handler does not read lParam, so
    // even a notification without a header is taken.
    EXPECT_EQ(Dispatch(target, WM_NOTIFY, 0, 0), 1);
    EXPECT_EQ(Dispatch(target, WM_COMMAND, MAKEWPARAM(50, 0)), 2);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"eight", "any notify", "any notify", "any command"}));

    // Without the plain entries the base's entries answer.
    DerivedTarget base;
    // The same header that gave 1 above gives 5 here, from DerivedTarget's own entry for sender 7.
    EXPECT_EQ(Dispatch(base, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&seven)), 5);
    bool handled = true;
    Dispatch(base, WM_NOTIFY, 0, 0, &handled);
    EXPECT_FALSE(handled);
}

// Entries of every kind spread over the number ranges, in a derived table and its base.
class SpreadBase : public CCommandTarget {
public:
    // The number 5 is a message here and a command ID in SpreadDerived, so a lookup that mixed up
    // the kinds of entry would show in the test.
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<SpreadBase>(
            CCommandTarget::GetMessageTable(), OnMessage(5u, &SpreadBase::Record),
            OnMessage(WM_USER + 300, &SpreadBase::Record), OnCommand(6, &SpreadBase::Count),
            OnNotify(0xFFFFFF9Bu, 4, &SpreadBase::Notified),
            OnReflectedNotify(0xFFFFFFF4u, &SpreadBase::Notified));
        return &table;
    }
    LRESULT Record(WPARAM, LPARAM) { return 1; }
    void Count() {}
    void Notified(NMHDR*, LRESULT* result) { *result = 1; }
};

class SpreadDerived : public SpreadBase {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<SpreadDerived>(
            SpreadBase::GetMessageTable(), OnMessage(1u, &SpreadBase::Record),
            OnMessage(0x1074u, &SpreadBase::Record), OnCommandCode(5, 0x300, &SpreadBase::Count),
            OnNotify(0xFFFFFE6Cu, 4, &SpreadBase::Notified),
            OnReflectedNotify(0xFFFFFE67u, &SpreadBase::Notified),
            OnReflectedCommand(0x400, &SpreadBase::Count));
        return &table;
    }
};

// Every message number, notification code and command code reaches the entries that take it,
// and nothing else is taken.
TEST(MessageTableTest, EveryNumberReachesExactlyTheEntriesThatTakeIt) {
    SpreadDerived target;
    LRESULT result = 0;
    // The union of both tables: 5 and WM_USER + 300 come from the base, 1 and 0x1074 from the
    // derived class.
    const std::vector<UINT> messages = {1u, 5u, WM_USER + 300, 0x1074u};
    // Runs past 0xFFFF on purpose. A lookup that cut numbers to 16 bits would take 0x10005 for 5.
    for (UINT message = 0; message < 0x12000; ++message) {
        // These two are matched by code as well as number and have loops of their own below.
        if (message == WM_COMMAND || message == WM_NOTIFY)
            continue;
        const bool expected =
            std::find(messages.begin(), messages.end(), message) != messages.end();
        ASSERT_EQ(target.DispatchMessageTable(message, 0, 0, result), expected) << message;
        ASSERT_FALSE(target.DispatchReflected(message, 0, 0, result)) << message;
    }

    std::vector<UINT> codes;
    for (UINT code = 0; code < 0x2000; ++code)
        codes.push_back(code);
    // Ends when the counter wraps from 0xFFFFFFFF to 0, which is well defined for an unsigned
    // type. Together with the loop above it covers both ends of the range, where the entries'
    // codes lie.
    for (UINT code = 0xFFFFF000u; code != 0; ++code)
        codes.push_back(code);
    for (UINT code : codes) {
        // Sender 4 is the one both ordinary entries ask for, so the code alone decides.
        NMHDR header{nullptr, 4, code};
        const auto lParam = reinterpret_cast<LPARAM>(&header);
        ASSERT_EQ(target.DispatchMessageTable(WM_NOTIFY, 4, lParam, result),
                  code == 0xFFFFFF9Bu || code == 0xFFFFFE6Cu)
            << code;
        // The same header must match different codes here: 0xFFFFFF9B is for the ordinary dispatch
        // only, 0xFFFFFFF4 for the reflected one only.
        ASSERT_EQ(target.DispatchReflected(WM_NOTIFY, 4, lParam, result),
                  code == 0xFFFFFFF4u || code == 0xFFFFFE67u)
            << code;
    }

    // The counter is wider than a WORD because a 16-bit one would wrap to 0 and never pass 0xFFFF.
    for (UINT code = 0; code <= 0xFFFF; ++code) {
        const auto word = static_cast<WORD>(code);
        ASSERT_EQ(target.DispatchMessageTable(WM_COMMAND, MAKEWPARAM(5, word), 0, result),
                  code == 0x300)
            << code;
        // ID 6 has a plain command entry, which takes code 0 (click or menu) and code 1
        // (accelerator) and nothing above.
        ASSERT_EQ(target.DispatchMessageTable(WM_COMMAND, MAKEWPARAM(6, word), 0, result),
                  code <= 1)
            << code;
        // Reflected command entries carry no ID, so 5 plays no part in the match. The 0x300 entry
        // for ID 5 must stay silent here.
        ASSERT_EQ(target.DispatchReflected(WM_COMMAND, MAKEWPARAM(5, word), 0, result),
                  code == 0x400)
            << code;
    }
}

} // namespace
