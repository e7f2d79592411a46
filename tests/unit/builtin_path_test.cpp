/*
 * Checks the path resolver three ways. First, the base-directory lookup from an explicit
 * environment (variables, executable path, identifier and user-dirs text) follows XDG defaults and
 * overrides. Second, the POSIX text operations normalize, join, resolve, dirname, basename and
 * extname. Third, the path module answers these as commands through the fixture. home_only builds
 * the base environment, and each test edits its own copy.
 */
#include <gtest/gtest.h>

#include "bridge/modules/path_resolver.h"
#include "builtin_fixture.h"

namespace {

using namespace builtin_test;
namespace path = bridge::path;
using B = path::BaseDirectory;

// With only HOME set, every directory falls back to a default under the home directory, and the
// executable path is what Resource derives from.
path::Environment home_only() {
    path::Environment env;
    env.variables = {{"HOME", "/home/agent"}};
    env.executable = "/opt/corvane-seat/bin/corvane-seat";
    env.identifier = "com.tessaly.corvane-seat";
    return env;
}

// The result or the error message is flattened into one string so the tables can compare both. The
// directory goes in as the plain integer a command would carry.
std::string resolved(B directory, const path::Environment& env) {
    auto r = path::resolve_directory(static_cast<int>(directory), env);
    return r ? r.value() : "error: " + r.error().message;
}

TEST(PathDirectories, XdgDefaultsUnderTheHomeDirectory) {
    auto env = home_only();
    // Executable maps to ~/.local/bin, and Resource is the executable's own directory. Temp is
    // /tmp when TMPDIR is unset. AppLog is AppData plus logs. Runtime, Audio and Document are
    // unknown because there is no XDG_RUNTIME_DIR and no user-dirs text.
    const std::pair<B, const char*> cases[] = {
        {B::Home, "/home/agent"},
        {B::Cache, "/home/agent/.cache"},
        {B::Config, "/home/agent/.config"},
        {B::Data, "/home/agent/.local/share"},
        {B::LocalData, "/home/agent/.local/share"},
        {B::AppConfig, "/home/agent/.config/com.tessaly.corvane-seat"},
        {B::AppData, "/home/agent/.local/share/com.tessaly.corvane-seat"},
        {B::AppLocalData, "/home/agent/.local/share/com.tessaly.corvane-seat"},
        {B::AppCache, "/home/agent/.cache/com.tessaly.corvane-seat"},
        {B::AppLog, "/home/agent/.local/share/com.tessaly.corvane-seat/logs"},
        {B::Executable, "/home/agent/.local/bin"},
        {B::Font, "/home/agent/.local/share/fonts"},
        {B::Desktop, "/home/agent/Desktop"},
        {B::Resource, "/opt/corvane-seat/bin"},
        {B::Temp, "/tmp"},
        {B::Runtime, "error: unknown path"},
        {B::Audio, "error: unknown path"},
        {B::Document, "error: unknown path"},
    };
    for (auto [directory, expected] : cases) EXPECT_EQ(resolved(directory, env), expected) << int(directory);
}

TEST(PathDirectories, XdgVariablesAndUserDirsWinWhenAbsolute) {
    auto env = home_only();
    // The trailing slash does not double: the answer is /cfg followed directly by the identifier.
    env.variables["XDG_CONFIG_HOME"] = "/cfg/";
    env.variables["XDG_CACHE_HOME"] = "relative/cache";  // ignored: not absolute
    env.variables["XDG_RUNTIME_DIR"] = "/run/user/1000";
    env.variables["TMPDIR"] = "/var/tmp";
    // In this text, $HOME expands, absolute values are taken, and comment lines are skipped. A
    // line may start with spaces. An entry whose value is just $HOME/ counts as off, so Audio
    // stays unknown. Video is absent and also stays unknown.
    env.user_dirs =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
        "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
        "XDG_MUSIC_DIR=\"$HOME/\"\n"  // switched off
        "  XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    EXPECT_EQ(resolved(B::AppConfig, env), "/cfg/com.tessaly.corvane-seat");
    EXPECT_EQ(resolved(B::Cache, env), "/home/agent/.cache");
    EXPECT_EQ(resolved(B::Runtime, env), "/run/user/1000");
    EXPECT_EQ(resolved(B::Temp, env), "/var/tmp");
    EXPECT_EQ(resolved(B::Desktop, env), "/home/agent/桌面");
    EXPECT_EQ(resolved(B::Document, env), "/srv/docs");
    EXPECT_EQ(resolved(B::Audio, env), "error: unknown path");
    EXPECT_EQ(resolved(B::Picture, env), "/home/agent/Pictures");
    EXPECT_EQ(resolved(B::Video, env), "error: unknown path");

    // Ids 0 and 24 are outside the base-directory set and get their own message, distinct from
    // "unknown path".
    EXPECT_EQ(path::resolve_directory(0, env).error().message, "unknown base directory 0");
    EXPECT_EQ(path::resolve_directory(24, env).error().message, "unknown base directory 24");
    // Without HOME, directories derived from it cannot be resolved.
    env.variables.erase("HOME");
    EXPECT_EQ(resolved(B::Data, env), "error: unknown path");
}

TEST(PathTexts, PosixOperations) {
    struct Case {
        std::string got, expected;
    };
    // normalize keeps a trailing slash. It drops .. at the root of an absolute path but keeps
    // leading .. on a relative path, and it turns an empty result into ".". join skips empty
    // pieces. resolve restarts at the last absolute piece and drops the trailing slash; with no
    // pieces it answers the working directory. basename strips the extension only when it is not
    // the whole name. A leading dot alone is not an extension.
    const Case cases[] = {
        {path::normalize("/a//b/./c/../d/"), "/a/b/d/"},
        {path::normalize("../a/../../b"), "../../b"},
        {path::normalize("/../a"), "/a"},
        {path::normalize(""), "."},
        {path::normalize("a/.."), "."},
        {path::join({"a", "", "/b/", "../c"}), "a/c"},
        {path::join({}), "."},
        {path::join({"/", "x"}), "/x"},
        {path::resolve({"a", "/b", "c/"}, "/cwd"), "/b/c"},
        {path::resolve({"a", "../b"}, "/cwd"), "/cwd/b"},
        {path::resolve({}, "/cwd"), "/cwd"},
        {path::dirname("/a/b/"), "/a"},
        {path::dirname("/a"), "/"},
        {path::dirname("a"), "."},
        {path::dirname("/"), "/"},
        {path::basename("/a/b.txt"), "b.txt"},
        {path::basename("/a/b.txt", ".txt"), "b"},
        {path::basename("/a/b.txt", "b.txt"), "b.txt"},
        {path::basename("/a/b/"), "b"},
        {path::extname("/a/b.tar.gz"), ".gz"},
        {path::extname("/a/.profile"), ""},
        {path::extname("a."), "."},
        {path::extname(".."), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_TRUE(path::is_absolute("/x"));
    EXPECT_FALSE(path::is_absolute("x/y"));
    // An empty path is not absolute.
    EXPECT_FALSE(path::is_absolute(""));
}

class PathModule : public BuiltinFixture {
protected:
    // Only the path module is installed, with the home-only environment, so every answer below
    // comes from it.
    PathModule() { install({bridge::path_module(home_only())}); }
};

TEST_F(PathModule, CommandsAnswerTheirTexts) {
    // Directory 14 is AppData and 11 is Resource. An extra path is appended and normalized, so
    // assets/../icon.png becomes icon.png under the executable's directory. Id 22 is known but
    // resolves to nothing, while 99 is outside the set, so the two fail with different messages.
    EXPECT_EQ(call("path|resolve_directory", {{"directory", 14}}).json,
              R"("/home/agent/.local/share/com.tessaly.corvane-seat")");
    EXPECT_EQ(call("path|resolve_directory", {{"directory", 11}, {"path", "assets/../icon.png"}}).json,
              R"("/opt/corvane-seat/bin/icon.png")");
    EXPECT_EQ(call("path|resolve_directory", {{"directory", 22}}).error(), "unknown path");
    EXPECT_EQ(call("path|resolve_directory", {{"directory", 99}}).error(), "unknown base directory 99");
    EXPECT_EQ(call("path|join", {{"paths", {"a", "b"}}}).json, R"("a/b")");
    EXPECT_EQ(call("path|resolve", {{"paths", {"/x", "y"}}}).json, R"("/x/y")");
    EXPECT_EQ(call("path|normalize", {{"path", "a//b"}}).json, R"("a/b")");
    EXPECT_EQ(call("path|dirname", {{"path", "/a/b"}}).json, R"("/a")");
    EXPECT_EQ(call("path|extname", {{"path", "b.txt"}}).json, R"(".txt")");
    EXPECT_EQ(call("path|basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}).json, R"("b")");
    EXPECT_EQ(call("path|is_absolute", {{"path", "/a"}}).json, "true");
    // A non-string in paths and a missing key each fail with the command's argument message.
    EXPECT_EQ(call("path|join", {{"paths", {"a", 1}}}).error(),
              "invalid args `paths` for command `join`: expected an array of strings");
    EXPECT_EQ(call("path|dirname").error(), "command dirname missing required key path");
}

}  // namespace
