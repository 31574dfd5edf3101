// SPDX-License-Identifier: GPL-2.0-or-later
// The environment prepared for SDL's start: the session bus is declared absent only where libdbus
// would otherwise go looking for one by starting dbus-launch, the compose table named is one
// without entries that both X and xkbcommon can read (xkbcommon maps the file: /dev/null fails),
// and Wayland is left out of SDL's search only where libwayland could not reach a compositor (and
// would say so on the terminal).
#include "backend/sdl/SdlPlatform.h"
#include "backend/sdl/SdlQuiet.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace qw;

namespace {

// Sets (or unsets) a variable for the test's length, then puts back what was there.
class ScopedVariable {
public:
    // The old value is copied into m_old before anything changes, because setenv or unsetenv may
    // invalidate the pointer getenv returned.
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    // Empty when the variable was not set at all, so that the destructor unsets it again instead
    // of leaving an empty value.
    std::optional<std::string> m_old;
};

// The ASSERT lines leave only this helper when they fail; the calling test goes on to its next
// case.
void ExpectEmptyComposeTable() {
    const char* path = std::getenv("XCOMPOSEFILE");
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << "an empty file cannot be mapped";
    EXPECT_EQ(text.find_first_not_of(" \t\n"), std::string::npos) << "entries in " << text;
}

TEST(SdlEnvironment, SessionBusDeclaredAbsentOnlyWhereNoneCanBeFound) {
    // The "bus" written here is an ordinary file holding a newline, not a socket, so the second
    // case expects its mere presence to be enough.
    const std::filesystem::path runtime =
        std::filesystem::path(testing::TempDir()) / "qw-runtime-with-bus";
    std::filesystem::create_directories(runtime);
    std::ofstream(runtime / "bus").put('\n');
    const std::filesystem::path empty =
        std::filesystem::path(testing::TempDir()) / "qw-runtime-without-bus";
    std::filesystem::create_directories(empty);

    // An empty `expected` means that the variable must still be unset after the call, which is not
    // the same as set to nothing.
    struct Case {
        const char* what;
        std::optional<std::string> address;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> expected;
    } cases[] = {
        {"address given", "unix:path=/run/some/bus", std::nullopt, "unix:path=/run/some/bus"},
        {"bus at the usual place", std::nullopt, runtime.string(), std::nullopt},
        {"runtime folder without a bus", std::nullopt, empty.string(), "disabled:"},
        {"no runtime folder", std::nullopt, std::nullopt, "disabled:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The variables are put back in reverse order at the end of each pass, including whatever
        // PrepareEnvironment set, so no case sees the result of the one before.
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedVariable runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        ScopedVariable compose("XCOMPOSEFILE", std::nullopt);
        SdlPlatform::PrepareEnvironment();
        // getenv gives null for an unset variable, and a std::string cannot be made from null,
        // hence the optional.
        const char* got = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(got ? std::optional<std::string>(got) : std::nullopt, c.expected);
        ExpectEmptyComposeTable();
    }
}

TEST(SdlEnvironment, ComposeTableChosenByTheUserIsKept) {
    ScopedVariable compose("XCOMPOSEFILE", "/home/reader/.XCompose");
    SdlPlatform::PrepareEnvironment();
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/home/reader/.XCompose");
}

TEST(SdlEnvironment, WaylandLeftOutOnlyWhereNoCompositorCanBeReached) {
    // With a relative display name such as "wayland-0", libwayland needs an absolute runtime
    // folder. An absolute socket path needs none, which is why the fourth case keeps Wayland.
    struct Case {
        const char* what;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> waylandDisplay;
        std::optional<std::string> driverAsked;
        bool leftOut;
    } cases[] = {
        {"no runtime folder", std::nullopt, std::nullopt, std::nullopt, true},
        {"a relative runtime folder", "run/user", "wayland-0", std::nullopt, true},
        {"a runtime folder", "/run/user/1000", std::nullopt, std::nullopt, false},
        {"a socket path", std::nullopt, "/run/user/1000/wayland-0", std::nullopt, false},
        {"a driver asked for", std::nullopt, std::nullopt, "wayland", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVariable runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        ScopedVariable display("WAYLAND_DISPLAY", c.waylandDisplay);
        ScopedVariable driver("SDL_VIDEODRIVER", c.driverAsked);
        // SDL_ResetHint returns the hint to its environment value, so it must come after
        // SDL_VIDEODRIVER is set and before the call under test; otherwise a list left by the
        // previous case would still stand.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SkipUnreachableWayland();
        const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        const std::string drivers = hint ? hint : "";
        if (c.leftOut) {
            // The added commas make whole names match, at either end of the list too:
            // "x11,wayland" is searched as ",x11,wayland,". An empty list passes this check but
            // fails the next one.
            EXPECT_EQ(("," + drivers + ",").find(",wayland,"), std::string::npos) << drivers;
            EXPECT_NE(("," + drivers + ",").find(",x11,"), std::string::npos) << drivers;
        } else {
            // Without a driver asked for the hint must stay null; in the last case it must still
            // read "wayland".
            EXPECT_EQ(hint ? std::optional<std::string>(hint) : std::nullopt, c.driverAsked);
        }
    }
    // Hints belong to the whole process, so the last case's value is cleared for later tests.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

} // namespace
