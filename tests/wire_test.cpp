// SPDX-License-Identifier: MIT
// Both programs, run for real in a private network namespace: what reaches
// 127.0.0.1:10000, what is printed, and the exit status.
#include "catalogue.hpp"
#include "harness.hpp"
#include "fixtures.hpp"

#include <csignal>
#include <string>

#include <gtest/gtest.h>

using namespace harness;
using namespace std::chrono_literals;

namespace {

class Wire : public ProgramTest {};

// The normal sequence, checked datagram by datagram up to `cycles` cycles.
void expect_sequence(const std::vector<Datagram> &got, int cycles)
{
	ASSERT_EQ(got.size(), 3U + 2U * static_cast<unsigned>(cycles));
	EXPECT_EQ(to_hex(got[0].bytes), to_hex(catalogue::foo_bar()));
	EXPECT_EQ(to_hex(got[1].bytes), to_hex(catalogue::abcd_floats()));
	EXPECT_EQ(to_hex(got[2].bytes), to_hex(catalogue::abcd_blob()));
	for (int r = 0; r < cycles; r++) {
		auto i = 3U + 2U * static_cast<unsigned>(r);
		EXPECT_EQ(to_hex(got[i].bytes), to_hex(catalogue::jamin(r))) << "cycle " << r;
		EXPECT_EQ(to_hex(got[i + 1].bytes), to_hex(catalogue::jumbo(r))) << "cycle " << r;
	}
}

TEST_P(Wire, QuitSendsOneDatagramAndExitsZero)
{
	set_loopback(true);
	Receiver rx;
	Child prog(program(), {"-q"});
	EXPECT_EQ(prog.wait(5s), 0);
	auto got = rx.take(2, 200ms);
	ASSERT_EQ(got.size(), 1U);
	EXPECT_EQ(to_hex(got[0].bytes), to_hex(catalogue::quit()));
	EXPECT_EQ(prog.read_out(1s), "");
	EXPECT_EQ(prog.read_err(1s), "");
}

TEST_P(Wire, NormalModeSendsTheSequenceInOrder)
{
	set_loopback(true);
	Receiver rx;
	Child prog(program(), {});
	// burstcast: 75 cycles, past the changes at cycles 25 and 50; pacecast
	// (100 ms a cycle): a few.
	int cycles = program() == burstcast ? 75 : 4;
	auto got = rx.take(3U + 2U * static_cast<unsigned>(cycles), 5s);
	expect_sequence(got, cycles);
	// SIGINT, as Ctrl-C sends it; pacecast is now in its pause. The fault
	// tests end the stream with SIGTERM.
	expect_ends_silently(prog, SIGINT);
}

INSTANTIATE_FOR_BOTH_PROGRAMS(Wire);

} // namespace
