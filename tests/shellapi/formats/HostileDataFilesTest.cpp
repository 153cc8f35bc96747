// Files that Qt opens by itself from the user's data and settings folders (the MIME database,
// icon themes, its own settings, fontconfig's settings and fonts) may be FIFOs in a hostile home:
// the program must start and show types and icons all the same. Each case runs the probe
// (DataFileProbe.cpp) in a process of its own, whose Qt has read nothing yet, over a home with one
// FIFO, and compares what it prints with the same home without it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace {

// What the probe prints for a few names, run with `home` as HOME and its XDG folders; none when
// it has not ended after ten seconds (it is killed then).
std::optional<std::string> ProbeOutput(const std::string& home) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("HOME=", 0) != 0 && variable.rfind("XDG_", 0) != 0)
            variables.push_back(variable);
    }
    for (const std::string& variable :
         {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
          "XDG_RUNTIME_DIR=" + home + "/runtime"})
        variables.push_back(variable);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = QUILLMERE_DATA_FILE_PROBE;
    std::vector<std::string> names = {program, "photo.png", "notes.txt", "archive.tar.gz"};
    std::vector<char*> arguments;
    for (std::string& name : names)
        arguments.push_back(name.data());
    arguments.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t child = 0;
    const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(),
                                      environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (started != 0) {
        ::close(pipeEnds[0]);
        ADD_FAILURE() << "the probe did not start";
        return std::nullopt;
    }
    std::string output;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else
            ended = true;
    }
    ::close(pipeEnds[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended)
        return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
}

// A regular icon theme in the home that names a folder of type icons, so that Qt looks for the
// PNG type's icon there.
void WriteHomeIconTheme(const std::string& home) {
    WriteFixtureFile(home + "/.icons/Adwaita/index.theme",
                     "[Icon Theme]\nName=Adwaita\nInherits=hicolor\n"
                     "Directories=16x16/mimetypes\n\n"
                     "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
    MakeFixtureFolder(home + "/.icons/Adwaita/16x16/mimetypes");
}

using HostileDataFilesTest = ReleasedResourcesTest;

TEST_F(HostileDataFilesTest, AFifoWhereQtReadsBlocksNothingAndChangesNothing) {
    const struct {
        const char* what;
        const char* fifo; // below the home
        void (*setUp)(const std::string& home);
    } cases[] = {
        {"the MIME cache", ".local/share/mime/mime.cache", nullptr},
        {"a MIME package", ".local/share/mime/packages/hostile.xml", nullptr},
        {"a MIME type's details", ".local/share/mime/image/png.xml", nullptr},
        {"the folders' MIME type", ".local/share/mime/inode/directory.xml", nullptr},
        {"an icon of the theme", ".icons/Adwaita/16x16/mimetypes/image-png.png",
         WriteHomeIconTheme},
        {"an icon theme's index", ".icons/Adwaita/index.theme", nullptr},
        {"Qt's logging rules", ".config/QtProject/qtlogging.ini", nullptr},
        {"the font settings", ".config/fontconfig/fonts.conf", nullptr},
        {"a part of the font settings", ".config/fontconfig/conf.d/50-hostile.conf", nullptr},
        {"the old font settings", ".fonts.conf", nullptr},
        {"a font", ".local/share/fonts/deep/hostile.ttf", nullptr},
        {"an old place of fonts", ".fonts/hostile.otf", nullptr},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        const std::string home = MakeFixtureDirectory("hostile-home");
        for (const char* folder : {"/.config", "/.local/share", "/.cache", "/runtime"})
            MakeFixtureFolder(home + folder);
        ::chmod((home + "/runtime").c_str(), 0700);
        if (one.setUp)
            one.setUp(home);
        const std::optional<std::string> clean = ProbeOutput(home);
        ASSERT_TRUE(clean) << "the probe hangs without a FIFO";
        EXPECT_NE(clean->find("photo.png: PNG image, icon"), std::string::npos) << *clean;

        const std::string fifo = home + "/" + one.fifo;
        std::filesystem::create_directories(std::filesystem::path(fifo).parent_path());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const std::optional<std::string> hostile = ProbeOutput(home);
        EXPECT_TRUE(hostile) << "blocked on " << one.fifo;
        if (hostile) {
            EXPECT_EQ(*hostile, *clean);
        }
    }
}

} // namespace
