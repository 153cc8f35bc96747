// An enumeration that offers its items before their status: the candidates are the items Next
// hands out, in its order and without their status; the admitted ones come out afterwards as
// the very lists Next gives, and only their status is read, with or without read-ahead threads.
// One road per enumeration, and a release while the threads wait for verdicts stops them.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/shellapi/DirectoryReadAhead.h"
#include "platform/shellapi/ItemIdFormat.h"
#include "tests/shellapi/namespace/NamespaceFixture.h"

namespace {

// The number of read-ahead threads is passed through an environment variable, which belongs to the
// whole process. It is removed after each test so that the next one starts with the default.
class AdmissionEnumerationTest : public NamespaceTest {
protected:
    void TearDown() override {
        unsetenv("QUILLMERE_STATUS_THREADS");
        NamespaceTest::TearDown();
    }
    // Has to be called before the enumeration it is meant for is opened; an earlier value is
    // overwritten.
    void SetWorkers(int count) {
        setenv("QUILLMERE_STATUS_THREADS", std::to_string(count).c_str(), 1);
    }
};

// Holds two interfaces of one enumeration, each with its own reference, and releases whichever
// were obtained. Copying it would release them twice, so it is passed by pointer. Leaving its
// scope is also how the last test drops an enumeration halfway.
struct AdmissionEnumerator {
    IEnumIDList* plain = nullptr;
    IAdmissionEnumIDList* byAdmission = nullptr;
    ~AdmissionEnumerator() {
        if (byAdmission)
            byAdmission->Release();
        if (plain)
            plain->Release();
    }
};

// A failed assertion ends only this function, not the calling test, and leaves byAdmission null.
// Callers that go on must check it first.
void Open(IShellFolder* folder, SHCONTF flags, AdmissionEnumerator* enumerator) {
    ASSERT_EQ(folder->EnumObjects(nullptr, flags, &enumerator->plain), S_OK);
    void* object = nullptr;
    ASSERT_EQ(enumerator->plain->QueryInterface(IID_IAdmissionEnumIDList, &object), S_OK);
    enumerator->byAdmission = static_cast<IAdmissionEnumIDList*>(object);
}

// Looks at the last record of the list, the item itself. A record that cannot be read counts as
// one without status.
bool CarriesStatus(PCUIDLIST_RELATIVE list) {
    ItemRecord record;
    return ReadItemRecord(LastRecord(list), &record) && record.status != nullptr;
}

// Copies by size, so zero bytes inside the list are kept and two results are equal only if the
// lists match byte for byte.
std::string BytesOf(PCUIDLIST_RELATIVE list) {
    return std::string(reinterpret_cast<const char*>(list), ListByteSize(list));
}

// What one run produced, in the order it came out. Candidates are kept by display name, since
// their bytes lack the status and differ from the final lists; admitted items are kept whole.
struct Outcome {
    std::vector<std::u16string> candidates;
    bool anyCandidateWithStatus = false;
    std::vector<std::string> admitted; // the lists' bytes
    size_t statusReads = 0;
};

// Offers every candidate to `admit`, then takes every admitted list.
Outcome RunByAdmission(IShellFolder* folder, SHCONTF flags,
                       const std::function<bool(size_t)>& admit) {
    Outcome outcome;
    AdmissionEnumerator enumerator;
    Open(folder, flags, &enumerator);
    if (!enumerator.byAdmission)
        return outcome;
    // The counter is a running total, so only the difference belongs to this run. A plain
    // enumeration made earlier for comparison does not disturb it.
    const size_t readsBefore = EnumeratedStatusReads();
    PITEMID_CHILD list = nullptr;
    while (enumerator.byAdmission->NextCandidate(&list) == S_OK) {
        const IdList candidate(list);
        outcome.candidates.push_back(NameOf(folder, candidate.get(), SHGDN_NORMAL));
        outcome.anyCandidateWithStatus |= CarriesStatus(candidate.get());
        // The verdict applies to the candidate just handed out and is given before the next one is
        // asked for. The number passed to admit is that candidate's position, counted from 0.
        EXPECT_EQ(enumerator.byAdmission->DecideCandidate(
                      admit(outcome.candidates.size() - 1) ? TRUE : FALSE),
                  S_OK);
    }
    // Can start only now that the first loop has run out of candidates; before that NextAdmitted
    // refuses.
    while (enumerator.byAdmission->NextAdmitted(&list) == S_OK) {
        const IdList admitted(list);
        outcome.admitted.push_back(BytesOf(admitted.get()));
    }
    // Read after the last admitted list has been taken, because read-ahead threads may still be
    // fetching status until then.
    outcome.statusReads = EnumeratedStatusReads() - readsBefore;
    return outcome;
}

// With 1000 entries this gives 100 folders, 9 links to the file entry1 and 891 files of 1 to 49
// bytes. The folder test comes first, so entry970, a multiple of both 10 and 97, is a folder. A
// link to a folder is added so that both kinds of link occur.
std::string MakeMixedFolder(const std::string& root, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = root + "/entry" + std::to_string(i);
        if (i % 10 == 0)
            MakeFixtureFolder(name);
        else if (i % 97 == 0)
            std::filesystem::create_symlink("entry1", name);
        else
            WriteFixtureFile(name, std::string(static_cast<size_t>(i % 50), 'b'));
    }
    std::filesystem::create_directory_symlink("entry0", root + "/link-to-folder");
    return root;
}

TEST_F(AdmissionEnumerationTest, CandidatesAreTheItemsAndOnlyTheAdmittedOnesHaveTheirStatusRead) {
    const std::string root = MakeMixedFolder(Fixture("mixed"), 1000);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    struct Case {
        const char* what;
        SHCONTF flags;
        std::function<bool(size_t)> admit;
    };
    // The cases cover a scattered choice, an empty one, a full one and a late one. The folder has
    // 100 real subfolders, so starting at position 95 admits just the tail after a long run of
    // refusals.
    const Case cases[] = {
        {"every second file", SHCONTF_NONFOLDERS, [](size_t at) { return at % 2 == 0; }},
        {"none", SHCONTF_NONFOLDERS, [](size_t) { return false; }},
        {"all items", allItems, [](size_t) { return true; }},
        {"the last few folders", SHCONTF_FOLDERS, [](size_t at) { return at >= 95; }},
    };
    // Without threads the status is read by the caller's own calls, with four it may be read
    // ahead; the results must not differ.
    for (const int workers : {0, 4}) {
        SetWorkers(workers);
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + ", workers " + std::to_string(workers));
            const std::vector<EnumeratedItem> plain = Enumerate(folder.get(), test.flags);
            const Outcome outcome = RunByAdmission(folder.get(), test.flags, test.admit);
            EXPECT_EQ(outcome.candidates, Names(plain));
            EXPECT_FALSE(outcome.anyCandidateWithStatus);
            // The plain enumeration, filtered by the same verdicts, is the reference for both the
            // content and the order of the admitted lists.
            std::vector<std::string> expected;
            for (size_t at = 0; at < plain.size(); ++at)
                if (test.admit(at))
                    expected.push_back(BytesOf(plain[at].list.get()));
            EXPECT_EQ(outcome.admitted, expected);
            // Exactly one read per admitted item: a refused candidate costs none, so the case that
            // admits nothing must count 0.
            EXPECT_EQ(outcome.statusReads, expected.size());
        }
    }
}

TEST_F(AdmissionEnumerationTest, VirtualItemsComeThroughTheSameRoad) {
    Folder desktop = DesktopFolder();
    const std::vector<EnumeratedItem> plain = Enumerate(desktop.get(), allItems);
    // Three items are needed because the second is refused below and the third must then move up
    // into its place.
    ASSERT_GE(plain.size(), 3u);
    const Outcome outcome =
        RunByAdmission(desktop.get(), allItems, [](size_t at) { return at != 1; });
    EXPECT_EQ(outcome.candidates, Names(plain));
    ASSERT_EQ(outcome.admitted.size(), plain.size() - 1);
    EXPECT_EQ(outcome.admitted[0], BytesOf(plain[0].list.get()));
    EXPECT_EQ(outcome.admitted[1], BytesOf(plain[2].list.get()));
}

TEST_F(AdmissionEnumerationTest, AnEnumerationGoesOneRoadUntilReset) {
    const std::string root = Fixture("roads");
    for (int i = 0; i < 5; ++i)
        WriteFixtureFile(root + "/f" + std::to_string(i));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    AdmissionEnumerator enumerator;
    Open(folder.get(), allItems, &enumerator);
    ASSERT_TRUE(enumerator.byAdmission);
    PITEMID_CHILD list = nullptr;
    ULONG fetched = 0;
    // Taking the first candidate commits the enumeration to the admission road, and from here on
    // Next is refused.
    ASSERT_EQ(enumerator.byAdmission->NextCandidate(&list), S_OK);
    CoTaskMemFree(list);
    EXPECT_EQ(enumerator.byAdmission->DecideCandidate(TRUE), S_OK);
    // The admitted come out only once every candidate has had its verdict.
    EXPECT_EQ(enumerator.byAdmission->NextAdmitted(&list), E_UNEXPECTED);
    // The refusal also clears the output; the pointer left from the freed candidate must not be
    // seen again.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(enumerator.plain->Next(1, &list, &fetched), E_UNEXPECTED);
    EXPECT_EQ(fetched, 0u);

    // Reset frees the choice of road. The Next that follows commits to the plain one, so the two
    // admission calls after it are refused in turn.
    EXPECT_EQ(enumerator.plain->Reset(), S_OK);
    ASSERT_EQ(enumerator.plain->Next(1, &list, &fetched), S_OK);
    CoTaskMemFree(list);
    EXPECT_EQ(enumerator.byAdmission->NextCandidate(&list), E_UNEXPECTED);
    EXPECT_EQ(enumerator.byAdmission->DecideCandidate(TRUE), E_UNEXPECTED);

    // A candidate asked for without a verdict is refused.
    EXPECT_EQ(enumerator.plain->Reset(), S_OK);
    int candidates = 0;
    while (enumerator.byAdmission->NextCandidate(&list) == S_OK) {
        CoTaskMemFree(list);
        // Verdicts go to candidates 1, 3 and 5 only. Asking for the next one while 2 or 4 is
        // undecided turns it down, which leaves 3 of 5 admitted.
        if (++candidates % 2 == 1)
            enumerator.byAdmission->DecideCandidate(TRUE);
    }
    EXPECT_EQ(candidates, 5);
    int admitted = 0;
    while (enumerator.byAdmission->NextAdmitted(&list) == S_OK) {
        CoTaskMemFree(list);
        ++admitted;
    }
    EXPECT_EQ(admitted, 3);
}

TEST_F(AdmissionEnumerationTest, ReleasingWhileTheWorkersWaitForVerdictsStopsThem) {
    const std::string root = Fixture("waiting");
    for (int i = 0; i < 3000; ++i)
        WriteFixtureFile(root + "/f" + std::to_string(i));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    SetWorkers(4);
    // The thread sanitizer's runtime starts a thread of its own at the first thread start.
    std::thread([] {}).join();
    ::usleep(20000);
    // Each entry in this directory is one live thread of the process, so counting entries shows
    // whether any worker is left over.
    const size_t threadsBefore =
        std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                      std::filesystem::directory_iterator());
    // The loop below runs once more than the number given, so 1, 101 and all 3000 candidates get a
    // verdict. In the first two cases the enumeration is released with candidates still open, in
    // the last with every admitted list still untaken.
    for (const int verdicts : {0, 100, 2999}) {
        SCOPED_TRACE(verdicts);
        {
            AdmissionEnumerator enumerator;
            Open(folder.get(), allItems, &enumerator);
            PITEMID_CHILD list = nullptr;
            for (int at = 0; at <= verdicts; ++at) {
                ASSERT_EQ(enumerator.byAdmission->NextCandidate(&list), S_OK);
                CoTaskMemFree(list);
                enumerator.byAdmission->DecideCandidate(TRUE);
            }
        }
        size_t threads = 0;
        // A finished thread may stay listed for a moment, so the count is polled up to 200 times,
        // 5 ms apart, about a second in all, before it is judged.
        for (int wait = 0; wait < 200; ++wait) {
            threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                    std::filesystem::directory_iterator());
            if (threads <= threadsBefore)
                break;
            ::usleep(5000);
        }
        EXPECT_EQ(threads, threadsBefore);
    }
}

} // namespace
