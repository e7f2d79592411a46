/*
 * Exercises the two login-item mechanisms, a launch-agent property list and an XDG autostart
 * desktop entry, against a throwaway home directory. TempHome supplies an Environment whose home
 * is a fresh temporary directory and whose config home is absent, so the real user's files are
 * never involved. The typed tests run the same enable, disable and is_enabled sequence on both
 * mechanisms. The remaining tests pin the exact file contents, the file locations and the error
 * texts, and read the written files back with outside tools.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "autostart/login_item.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempHome {
    fs::path dir;
    TempHome() {
        // mkdtemp fills in the Xs and creates the directory; the destructor removes it with
        // everything under it.
        char templ[] = "/tmp/login-item-XXXXXX";
        dir = mkdtemp(templ);
    }
    ~TempHome() { fs::remove_all(dir); }
    autostart::Environment environment() const {
        // Home is the temporary directory and the config-home lookup returns nothing, so the XDG
        // item falls back to home/.config.
        return {[d = dir.string()] { return std::optional<std::string>(d); }, [] { return std::optional<std::string>(); }};
    }
};

// Name and identifier are the same for every test; only the program path varies, and the last
// field stays empty.
autostart::Description description(std::string program) {
    return {"Halvex坐席工作台", "com.tessaly.corvane-seat", std::move(program), {}};
}

// The running test binary serves as an existing absolute program path.
std::string self() { return autostart::current_executable().value(); }

// Both mechanisms behave the same through the interface.
template <class Item>
class LoginItemTest : public testing::Test {};
using Mechanisms = testing::Types<autostart::LaunchAgent, autostart::XdgAutostart>;
TYPED_TEST_SUITE(LoginItemTest, Mechanisms);

TYPED_TEST(LoginItemTest, SwitchesOnAndOffThroughTheFile) {
    TempHome home;
    // The agent creates only its last directory level, so Library must exist before enable.
    if constexpr (std::is_same_v<TypeParam, autostart::LaunchAgent>) fs::create_directory(home.dir / "Library");
    TypeParam item(description(self()), home.environment());
    const fs::path file = item.file_path().value();

    EXPECT_FALSE(item.is_enabled().value()) << "directory missing";
    ASSERT_TRUE(item.enable());  // creates the directory
    EXPECT_TRUE(item.is_enabled().value());
    const std::string first = read(file);
    // The written file equals content(), so the two are checked to stay in step.
    EXPECT_EQ(first, item.content());
    ASSERT_TRUE(item.enable());
    // A second enable leaves the same bytes.
    EXPECT_EQ(read(file), first);
    // Nothing but the one file: no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(item.disable());
    EXPECT_FALSE(item.is_enabled().value());
    EXPECT_TRUE(item.disable()) << "nothing to remove is fine";

    // Any file of that name counts, whatever it holds.
    std::ofstream(file).close();
    EXPECT_TRUE(item.is_enabled().value());
    ASSERT_TRUE(item.disable());
    EXPECT_FALSE(fs::exists(file));
}

TYPED_TEST(LoginItemTest, RefusesBadProgramPathsAndMissingHome) {
    TempHome home;
    // The program path is checked before anything is written; a missing absolute path and a
    // relative one each get their own message.
    auto missing = TypeParam(description("/nonexistent/corvane-seat"), home.environment()).enable();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "app path doesn't exist: /nonexistent/corvane-seat");

    auto relative = TypeParam(description("."), home.environment()).enable();
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().message, "app path is not absolute: .");

    autostart::Environment nowhere{[] { return std::optional<std::string>(); },
                                   [] { return std::optional<std::string>(); }};
    TypeParam homeless(description(self()), nowhere);
    // Each of the three calls runs once to test ok and again to read the error, so all three must
    // fail with the same home message.
    for (const auto& message : {homeless.enable().ok() ? std::string() : homeless.enable().error().message,
                                homeless.disable().ok() ? std::string() : homeless.disable().error().message,
                                homeless.is_enabled().ok() ? std::string() : homeless.is_enabled().error().message})
        EXPECT_EQ(message, "Failed to find home directory");
}

TYPED_TEST(LoginItemTest, FailedWriteGivesTheOsErrorAndLeavesNothing) {
    TempHome home;
    TypeParam item(description(self()), home.environment());
    const fs::path file = item.file_path().value();
    // The directory's place is taken by a file: every write below it fails
    // (permission bits would not stop root).
    fs::create_directories(file.parent_path().parent_path());
    // An empty regular file stands where the item's directory belongs.
    std::ofstream(file.parent_path()).close();
    auto result = item.enable();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Not a directory (os error 20)");
    // The blocking file is still empty, so the failed write left no partial content.
    EXPECT_EQ(read(file.parent_path()), "");
}

TEST(LaunchAgent, CreatesOnlyOneLevelOfDirectory) {
    TempHome home;  // no Library folder
    autostart::LaunchAgent item(description(self()), home.environment());
    auto result = item.enable();
    ASSERT_FALSE(result);
    // With Library absent, creating LaunchAgents beneath it fails with ENOENT, because only one
    // level is made.
    EXPECT_EQ(result.error().message, "No such file or directory (os error 2)");
}

TEST(LaunchAgent, FileIsTheFourteenLineTemplate) {
    // The path holds '&' and '<' to show the XML escaping: both are escaped, while '>' is left as
    // it is, which character data allows.
    autostart::Description d = description("/Applications/A&B <x>.app/Contents/MacOS/corvane-seat");
    EXPECT_EQ(autostart::launch_agent_plist(d),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "  <dict>\n"
              "  <key>Label</key>\n"
              "  <string>Halvex坐席工作台</string>\n"
              "  <key>AssociatedBundleIdentifiers</key>\n"
              "  <array></array>\n"
              "  <key>ProgramArguments</key>\n"
              "  <array><string>/Applications/A&amp;B &lt;x>.app/Contents/MacOS/corvane-seat</string></array>\n"
              "  <key>RunAtLoad</key>\n"
              "  <true/>\n"
              "  </dict>\n"
              "</plist>");
    TempHome home;
    autostart::Environment env = home.environment();
    // The file is named after the description's name and sits under home/Library/LaunchAgents.
    EXPECT_EQ(autostart::LaunchAgent(d, env).file_path().value(),
              home.dir.string() + "/Library/LaunchAgents/Halvex坐席工作台.plist");
}

// Awkward paths survive a round trip through real readers of both formats.
TEST(LoginItemFiles, AwkwardProgramPathsStayValid) {
    TempHome home;
    // Each character here is special to XML, to shell quoting, or to desktop-entry field codes.
    const std::string program = home.dir.string() + "/A&B <C> \"q\" 'single' $HOME `x` 100% back\\slash/corvane-seat";
    fs::create_directories(fs::path(program).parent_path());
    std::ofstream(program).close();

    autostart::LaunchAgent agent(description(program), home.environment());
    fs::create_directory(home.dir / "Library");
    ASSERT_TRUE(agent.enable());
    std::string check_plist =
        "/usr/bin/python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
        "assert d[\"ProgramArguments\"]==[sys.argv[2]], d; assert d[\"RunAtLoad\"] is True' '" +
        agent.file_path().value() + "' \"$PROGRAM\"";
    // The path reaches python through an environment variable, so the command line never quotes
    // it. Only the plist path, which holds no quote, sits inside single quotes.
    setenv("PROGRAM", program.c_str(), 1);
    EXPECT_EQ(std::system(check_plist.c_str()), 0);

    autostart::XdgAutostart entry(description(program), home.environment());
    ASSERT_TRUE(entry.enable());
    const std::string desktop = entry.file_path().value();
    // desktop-file-validate runs only where it is installed.
    if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
        std::string validate = "desktop-file-validate '" + desktop + "'";
        EXPECT_EQ(std::system(validate.c_str()), 0) << read(desktop);
    }
    // GLib's reader undoes the escapes and the quoting: one argument, the path.
    std::string check_exec =
        "/usr/bin/python3 -c 'import sys; from gi.repository import GLib; k=GLib.KeyFile(); "
        "k.load_from_file(sys.argv[1], 0); ok, argv = GLib.shell_parse_argv(k.get_string(\"Desktop Entry\",\"Exec\")"
        ".replace(\"%%\",\"%\")); assert argv==[sys.argv[2]], argv' '" +
        desktop + "' \"$PROGRAM\"";
    // Turning '%%' back into '%' undoes the desktop entry's doubling of percent signs before the
    // shell-style split.
    EXPECT_EQ(std::system(check_exec.c_str()), 0) << read(desktop);
}

TEST(XdgAutostart, EntryNamesTheProgramAndHonoursConfigHome) {
    // A plain path goes into Exec unchanged.
    EXPECT_EQ(autostart::desktop_entry(description("/opt/halvex/corvane-seat")),
              "[Desktop Entry]\nType=Application\nName=Halvex坐席工作台\nExec=/opt/halvex/corvane-seat\n"
              "X-GNOME-Autostart-enabled=true\n");
    autostart::Environment env{[] { return std::optional<std::string>("/home/a"); },
                               [] { return std::optional<std::string>("/cfg"); }};
    // A config home that is set wins over home; without one, the entry goes under home/.config.
    EXPECT_EQ(autostart::XdgAutostart(description("/x"), env).file_path().value(),
              "/cfg/autostart/com.tessaly.corvane-seat.desktop");
    env.config_home = [] { return std::optional<std::string>(); };
    EXPECT_EQ(autostart::XdgAutostart(description("/x"), env).file_path().value(),
              "/home/a/.config/autostart/com.tessaly.corvane-seat.desktop");
}

TEST(Environment, HomeFallsBackToTheUserDatabase) {
    // HOME is saved and put back right after the lookup, before any assertion can end the test
    // early.
    const char* saved = std::getenv("HOME");
    std::string keep = saved ? saved : "";
    unsetenv("HOME");
    auto home = autostart::Environment::process().home();
    if (saved) setenv("HOME", keep.c_str(), 1);
    ASSERT_TRUE(home);
    // The fallback answer is the password-database entry for the current user.
    EXPECT_EQ(*home, getpwuid(getuid())->pw_dir);
}

TEST(CurrentExecutable, IsTheCanonicalPathOfThisProgram) {
    auto path = autostart::current_executable();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front(), '/');
    // unit_tests is the name of the binary this test runs in.
    EXPECT_EQ(fs::path(*path).filename(), "unit_tests");
    // Canonicalizing the path again changes nothing, so it is already canonical.
    EXPECT_EQ(fs::canonical(*path).string(), *path);
}

}  // namespace
