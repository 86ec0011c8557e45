// SPDX-License-Identifier: MIT
// What a user installs: the Debian package, which CPack makes through the
// install rules, the manual page, and the one version they all carry.
#include "catalogue.hpp"
#include "harness.hpp"
#include "fixtures.hpp"
#include "sender.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace harness;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string build_dir = build::build_dir;
const std::string source_dir = build::source_dir;
const std::string version = build::project_version;

// Both programs from an unpacked package, each sending its quit datagram.
void expect_quit_datagram(const fs::path &program)
{
	ENTER_PRIVATE_NET();
	set_loopback(true);
	Receiver rx;
	Child prog(program.string(), {"-q"});
	EXPECT_EQ(prog.wait(5s), 0) << prog.read_err(1s);
	auto got = rx.next(1s);
	if (!got)
		FAIL() << program << " sent nothing";
	EXPECT_EQ(got->bytes, catalogue::quit());
}

// The Debian package, made from this build into a scratch folder as a
// packager's machine may have it: no SOURCE_DATE_EPOCH, and liblo-dev
// installed for two architectures, the host's upgraded since the build was
// configured (a stand-in for dpkg-query says so, the real one answering the
// rest).
class Package : public testing::Test {
protected:
	void SetUp() override
	{
		// A private folder: its stand-in goes first on PATH.
		std::string dir = (fs::temp_directory_path() / "oscsenders-package.XXXXXX").string();
		ASSERT_NE(mkdtemp(dir.data()), nullptr) << std::strerror(errno);
		dir_ = dir;
		// Stripped, the programs lose the names the leak checker's
		// suppressions match; packages come from the optimised build.
		if (build::sanitized)
			GTEST_SKIP() << "packages are made from the optimised build";
		std::string arch = shell("dpkg --print-architecture");
		std::string real = shell("command -v dpkg-query");
		ASSERT_FALSE(arch.empty() || real.empty());
		arch.pop_back(); // the newlines
		real.pop_back();
		fs::create_directories(dir_ / "bin");
		std::ofstream(dir_ / "bin/dpkg-query") << "#!/bin/sh\ncase $1 in\n"
		    "-S) " + real + " \"$@\" | sed 's/^liblo-dev: /liblo-dev:" + arch + ": /' ;;\n"
		    "-W) case $3 in *:*) " + real + " \"$@\" | sed 's/)$/+upgraded)/' ;; *) " + real + " \"$@\"; " + real + " \"$@\" ;; esac ;;\n"
		    "*) exec " + real + " \"$@\" ;;\nesac\n";
		fs::permissions(dir_ / "bin/dpkg-query", fs::perms::owner_all);
		std::string out = shell("cd " + dir_.string() + " && env -u SOURCE_DATE_EPOCH PATH=" + dir_.string() +
		    "/bin:\"$PATH\" cpack -G DEB -B " + dir_.string() + " --config " + build_dir + "/CPackConfig.cmake 2>&1", 120);
		for (const auto &entry : fs::directory_iterator(dir_))
			if (entry.path().extension() == ".deb")
				deb_ = entry.path().string();
		ASSERT_FALSE(deb_.empty()) << out;
	}
	void TearDown() override { fs::remove_all(dir_); }
	std::string field(const std::string &name) const { return shell("dpkg-deb -f " + deb_ + " " + name); }

	fs::path dir_;
	std::string deb_;
};

TEST_F(Package, DebHoldsBothProgramsAndNamesLiblo)
{
	// burstcast embeds liblo: the package names the liblo it was built from,
	// and its copyright file says so. Linked shared, it does neither.
	std::string built_using = field("Built-Using");
	fs::path root = dir_ / "root";
	shell("dpkg-deb -x " + deb_ + " " + root.string());
	std::string copyright = read_file((root / "usr/share/doc/oscsenders/copyright").string());
	if (build::burstcast_static) {
		// The liblo installed when the package is made, of the archive's
		// architecture alone.
		EXPECT_TRUE(built_using.starts_with("liblo (= ") && built_using.ends_with("+upgraded)\n") &&
		    built_using.find("liblo", 1) == std::string::npos) << built_using;
		EXPECT_NE(copyright.find("contains liblo's code"), std::string::npos) << copyright;
	} else {
		EXPECT_EQ(built_using.find("liblo"), std::string::npos) << built_using;
		EXPECT_EQ(copyright.find("liblo"), std::string::npos) << copyright;
	}

	std::string depends = field("Depends");
	EXPECT_NE(depends.find("liblo7"), std::string::npos) << depends;
	EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
	EXPECT_EQ(field("Version"), version + "\n");

	// Both programs run from the package. Its manual page, copyright file
	// and changelog are lintian's to check: it fails a package without them.
	expect_quit_datagram(root / "usr/bin/burstcast");
	expect_quit_datagram(root / "usr/bin/pacecast");
}

// lintian, as Debian would run it: no error and no warning.
TEST_F(Package, LintianFindsNoErrorOrWarning)
{
	if (std::string(build::lintian).empty())
		GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
	std::string lint = shell(std::string(build::lintian) + " --fail-on error,warning " + deb_ + "; echo status $?", 300);
	EXPECT_NE(lint.find("status 0\n"), std::string::npos) << lint;
}

// The version lives in CMake's project(); the manual page's header, the
// changelog's newest release (as the build read it: "VERSION EPOCH") and
// the package the README installs must carry the same one.
TEST(Version, ManPageChangelogAndReadmeAgreeWithTheProject)
{
	EXPECT_NE(read_file(source_dir + "/README.md").find("oscsenders_" + version + "_"), std::string::npos);
	EXPECT_NE(read_file(source_dir + "/man/burstcast.1").find("\"oscsenders " + version + "\""), std::string::npos);
	EXPECT_TRUE(read_file(build_dir + "/release").starts_with(version + " "));
}

// One page for both programs.
TEST(ManPage, HasTheSectionsUsersLookFor)
{
	std::string text = shell("MANWIDTH=80 man -l " + source_dir + "/man/burstcast.1 2>/dev/null");
	for (const char *section : {"NAME", "SYNOPSIS", "pacecast [-q]", "DESCRIPTION", "EXIT STATUS",
	         "DIAGNOSTICS", "EXAMPLES", "CAVEATS", "SEE ALSO", "OSC error %d: %s", "oscdump 10000", "/jumbo",
	         "UdpRcvbufErrors"})
		EXPECT_NE(text.find(section), std::string::npos) << section;
}

// An OSC string at `at` in a datagram; `at` moves past its padding.
std::string osc_string(const Bytes &d, std::size_t &at)
{
	std::string s(reinterpret_cast<const char *>(d.data()) + at);
	at += (s.size() + 4) / 4 * 4;
	return s;
}

// The first line of `text` that starts with `start`, if any.
std::string line_of(const std::string &text, const std::string &start)
{
	auto at = text.find("\n" + start);
	return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The README's and the page's tables of messages give each datagram's
// address, type tags and size as its published bytes have them; the step
// table, the sines the stream carries and when pacecast sends them; each
// names pacecast's pause.
TEST(Documents, SayWhatIsSent)
{
	auto cat = [](const auto &...parts) { return (std::string() += ... += parts); };
	std::string readme = read_file(source_dir + "/README.md");
	std::string page = read_file(source_dir + "/man/burstcast.1");
	// A cell on lines of its own, T{ to T}, joined to its row.
	for (const char *mark : {"T{\n", "\nT}"})
		for (std::size_t at; (at = page.find(mark)) != std::string::npos;)
			page.erase(at, 3);
	for (std::size_t i = 0; i < 6; i++) {
		const Bytes &d = catalogue::readme()[i];
		std::size_t at = 0;
		std::string address = osc_string(d, at);
		std::string tags = osc_string(d, at);
		std::string n = std::to_string(i + 1);
		std::string size = std::to_string(d.size());
		std::string md = line_of(readme, cat("| ", n, " | "));
		std::string tbl = line_of(page, cat(n, "@"));
		EXPECT_TRUE(md.find(cat("| `", address, "` | `", tags, "` |")) != std::string::npos &&
		    md.ends_with(cat("| ", size, " bytes |"))) << md << "\nnot " << address << " " << tags << " " << size;
		EXPECT_TRUE(tbl.starts_with(cat(n, "@", address, "@", tags, "@")) && tbl.ends_with(cat("@", size)))
		    << tbl << "\nnot " << address << " " << tags << " " << size;
	}
	// "| 25 to 49 | 0.000000 | sin 1 = 0.841471 | 2.5 s |", and from 0 "the start".
	for (int first = 0; first <= 100; first += 25) {
		char sines[2][16];
		static_cast<void>(std::snprintf(sines[0], sizeof sines[0], "%.6f |", std::sin(first / 50)));
		static_cast<void>(std::snprintf(sines[1], sizeof sines[1], "%.6f |", std::sin(first / 25)));
		std::ostringstream when;
		when << " " << std::chrono::duration<double>(first * sender::pacecast_pause).count() << " s |";
		std::string row = line_of(readme, cat("| ", std::to_string(first), " to ", std::to_string(first + 24), " | "));
		auto jamin = row.find(sines[0]);
		EXPECT_TRUE(jamin != std::string::npos && row.find(sines[1], jamin + 1) != std::string::npos &&
		    row.ends_with(first == 0 ? " the start |" : when.str())) << "README.md's step table, cycle " << first << ": " << row
		    << "\nnot " << sines[0] << " " << sines[1] << when.str();
	}
	std::string ms = std::to_string(sender::pacecast_pause.count()) + " ms";
	for (const char *file : {"/README.md", "/man/burstcast.1", "/cmake/package.cmake"})
		EXPECT_NE(read_file(source_dir + file).find(ms), std::string::npos) << file << " does not say " << ms;
}

} // namespace
