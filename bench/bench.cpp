// SPDX-License-Identifier: MIT
// bench: measures burstcast and pacecast against the limits of their design
// and prints a Markdown table. It runs everything in a private network
// namespace with loopback up, so it neither disturbs nor is disturbed by
// anything else on port 10000.
//
//   bench           the full run, a minute or two; exits 2 if a target is missed
//   bench --smoke   a run of a few seconds that judges only the instruction
//                   counts, which come out the same on any machine
#include "harness.hpp"
#include "sender.hpp"

#include <algorithm>
#include <optional>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <sys/socket.h>
#include <sys/utsname.h>

using namespace harness;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

const std::string lib = build::lib_file;
const std::string lib_shared = build::lib_shared_file;

struct Plan {
	double callgrind_seconds; // burstcast's run
	double paced_callgrind_seconds; // pacecast's short run; its long one is 4 times as long
	long burst_datagrams;    // burstcast's memory run
	int pace_cycles;         // pacecast's cadence and memory run
	int signal_runs;
};

const Plan full{3.0, 1.0, 10'000'000, 600, 20};
const Plan smoke{0.3, 0.3, 100'000, 6, 2};

std::string fixed(double v, int digits)
{
	char buf[64];
	std::snprintf(buf, sizeof buf, "%.*f", digits, v);
	return buf;
}

// A judged target, written once: the row's text and its verdict both come
// from it.
struct Target {
	std::string relation; // "<=", "<", "growth <" or "within"
	double bound;
	std::string unit;
	// Whether its figure comes out the same on any machine, however loaded
	// (callgrind's counts): then a smoke run judges it too.
	bool any_machine = false;

	std::string text() const { return relation + " " + fixed(bound, 0) + unit; }
	bool met(double v) const
	{
		if (relation == "within")
			return std::fabs(v) <= bound;
		return relation.back() == '=' ? v <= bound : v < bound;
	}
};

// The results, as rows: measured first, rendered once all are in.
struct Report {
	struct Row {
		std::string what, value, column;
		std::optional<Target> target;
		double judged;
	};
	std::vector<Row> rows;

	// A row that is only reported; `note` stands in the target column.
	void add(const std::string &what, const std::string &value, const std::string &note = "report")
	{
		rows.push_back({what, value, note, std::nullopt, 0});
	}
	// A row that `target` judges by the figure `judged`.
	void add(const std::string &what, const std::string &value, const Target &target, double judged)
	{
		rows.push_back({what, value, target.text(), target, judged});
	}
	// Prints the table and judges it: a smoke run, too short for timing
	// and memory to mean anything, judges only the targets whose figures
	// come out the same on any machine. Returns the exit status: 2 when a
	// target was missed.
	int render(bool is_smoke, const std::string &title) const
	{
		std::printf("%s\n\n| Measure | Value | Target | |\n|---|---|---|---|\n", title.c_str());
		int missed = 0;
		for (const Row &r : rows) {
			bool judged = r.target && (!is_smoke || r.target->any_machine);
			bool met = !judged || r.target->met(r.judged);
			missed += met ? 0 : 1;
			const char *verdict = !judged ? "" : met ? "met" : "**missed**";
			std::printf("| %s | %s | %s | %s |\n", r.what.c_str(), r.value.c_str(), r.column.c_str(), verdict);
		}
		if (is_smoke)
			std::printf("\nSmoke run: only the instruction counts are judged.\n");
		if (missed > 0)
			std::printf("\nMissed: %d target(s).\n", missed);
		else
			std::printf("\nEvery target met.\n");
		return missed > 0 ? 2 : 0;
	}
};

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	std::size_t n = v.size();
	return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long out_datagrams()
{
	return udp_counters()["OutDatagrams"];
}

// A number from /proc/PID/FILE: the first number after `key`.
long proc_number(pid_t pid, const char *file, const std::string &key)
{
	std::string text = read_file("/proc/" + std::to_string(pid) + "/" + file);
	auto at = text.find(key);
	if (at == std::string::npos)
		return -1;
	return std::stol(text.substr(at + key.size()));
}

// Resident memory: all of it, and the private (anonymous) part, the heap and
// the stack, which is where a leak would show. The rest is pages of the
// program's and its libraries' files, which grow as code is first run (sin()
// first runs at cycle 25) and are shared.
struct Memory {
	long rss_kib;
	long anon_kib;
};

Memory memory(pid_t pid)
{
	return {proc_number(pid, "status", "VmRSS:"), proc_number(pid, "status", "RssAnon:")};
}

// User-space instructions that callgrind counts inside `function` (the
// sending loop) over a run of about `seconds` from the first datagram, and
// the datagrams sent meanwhile.
struct Count {
	double instructions;
	double datagrams;
};

// A paced program, whose first cycle follows `fixed` datagrams (-1: none
// paced), is stopped just after a cycle's last send, at the start of its
// pause, so that the count ends on a whole cycle however loaded the machine.
Count callgrind(const std::string &program, const std::vector<std::string> &args, long fixed,
    const std::string &function, double seconds)
{
	std::string out = "/tmp/bench.callgrind." + std::to_string(getpid());
	Receiver rx(1);
	long before = out_datagrams();
	std::vector<std::string> all = {"--tool=callgrind", "--callgrind-out-file=" + out, "--collect-atstart=no",
	    "--toggle-collect=" + function, program};
	all.insert(all.end(), args.begin(), args.end());
	Child prog(build::valgrind, all);
	// valgrind takes a while to start: time the run from the first datagram.
	auto deadline = steady::now() + std::chrono::seconds(60);
	while (out_datagrams() == before && steady::now() < deadline)
		std::this_thread::sleep_for(10ms);
	std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
	deadline = steady::now() + std::chrono::seconds(10);
	for (long last = out_datagrams(), now = last; fixed >= 0 && steady::now() < deadline; last = now) {
		now = out_datagrams();
		if (now != last && (now - before - fixed) % sender::messages_per_cycle == 0)
			break;
		std::this_thread::sleep_for(1ms);
	}
	prog.signal(SIGTERM);
	prog.wait(60s);
	Count c{0, static_cast<double>(out_datagrams() - before)};

	std::ifstream in(out);
	std::string line;
	while (std::getline(in, line))
		if (line.rfind("totals: ", 0) == 0 || line.rfind("summary: ", 0) == 0)
			c.instructions = std::stod(line.substr(line.find(' ') + 1));
	std::remove(out.c_str());
	if (c.datagrams == 0 || c.instructions == 0)
		throw std::runtime_error("callgrind counted nothing in " + program);
	return c;
}

// The longest time, in milliseconds, from SIGINT or SIGTERM to the end of the
// process, in the middle of the stream (for pacecast, in its pause).
double signal_ms(const std::string &program, int runs)
{
	double worst = 0;
	for (int i = 0; i < runs; i++) {
		Receiver rx;
		Child prog(program, {});
		rx.take(5, 5s);
		std::this_thread::sleep_for(50ms);
		auto start = steady::now();
		prog.signal(i % 2 == 0 ? SIGINT : SIGTERM);
		prog.wait(5s);
		worst = std::max(worst, std::chrono::duration<double, std::milli>(steady::now() - start).count());
	}
	return worst;
}

std::string machine()
{
	utsname u{};
	uname(&u);
	std::string cpuinfo = read_file("/proc/cpuinfo");
	auto at = cpuinfo.find("model name");
	at = at == std::string::npos ? at : cpuinfo.find(": ", at) + 2;
	std::string model = at == std::string::npos ? "unknown CPU" : cpuinfo.substr(at, cpuinfo.find('\n', at) - at);
	return std::to_string(std::thread::hardware_concurrency()) + " cores (" + model + "), Linux " + u.release;
}

// Instructions, which callgrind counts the same whatever else the machine
// does: each program's own cost above the library's.
void instructions(const Plan &plan, Report &report)
{
	if (std::string(build::valgrind).empty()) {
		std::fprintf(stderr, "bench: valgrind is not installed: instructions are not counted\n");
		return;
	}
	std::fprintf(stderr, "bench: instructions (callgrind)\n");
	Count burst = callgrind(burstcast, {}, -1, "sender::run*", plan.callgrind_seconds);
	Count base = callgrind(lib, {}, -1, "main", plan.callgrind_seconds);
	double ipd_burst = burst.instructions / burst.datagrams;
	double ipd_lib = base.instructions / base.datagrams;
	double excess = (ipd_burst / ipd_lib - 1) * 100;
	report.add("instructions per datagram, burstcast / lib", fixed(ipd_burst, 0) + " / " + fixed(ipd_lib, 0));
	report.add("burstcast's instructions above lib's", fixed(excess, 2) + " %", {"within", 2, " %", true}, excess);

	// Per cycle of a paced sender: the difference of a short and a long run,
	// so that what a run spends once (start-up, the fixed messages, the
	// first send's socket) drops out.
	auto per_cycle = [&](const std::string &program, const std::vector<std::string> &args, const char *function,
	                     long fixed) {
		Count short_run = callgrind(program, args, fixed, function, plan.paced_callgrind_seconds);
		Count long_run = callgrind(program, args, fixed, function, 4 * plan.paced_callgrind_seconds);
		return (long_run.instructions - short_run.instructions) / (long_run.datagrams - short_run.datagrams) *
		    sender::messages_per_cycle;
	};
	double ipc_pace = per_cycle(pacecast, {}, "sender::run*", 3);
	double ipc_lib = per_cycle(lib_shared, {"--pace"}, "main", 0);
	double paced_excess = (ipc_pace / ipc_lib - 1) * 100;
	report.add("instructions per cycle, pacecast / lib_shared --pace", fixed(ipc_pace, 0) + " / " + fixed(ipc_lib, 0));
	report.add("pacecast's instructions above lib_shared --pace's", fixed(paced_excess, 2) + " %",
	    {"within", 2, " %", true}, paced_excess);
}

// A program's memory at the start and after a run: all that is resident,
// reported, and the private part, whose growth is judged.
void memory_rows(Report &report, const std::string &program, const std::string &after, Memory start, Memory end)
{
	report.add(program + " RSS: start /" + after, std::to_string(start.rss_kib) + " / " + std::to_string(end.rss_kib));
	report.add(program + " private memory: start /" + after,
	    std::to_string(start.anon_kib) + " / " + std::to_string(end.anon_kib), {"growth <", 4, " KiB"},
	    static_cast<double>(end.anon_kib - start.anon_kib));
}

// pacecast's period and its memory.
void cadence(const Plan &plan, Report &report)
{
	// The periods between the first datagrams of cycles, from the kernel's
	// receive timestamps, and the memory at the first and the last.
	std::fprintf(stderr, "bench: pacecast, %d cycles\n", plan.pace_cycles);
	std::vector<double> periods;
	Memory start{};
	Memory end{};
	{
		Receiver rx;
		Child prog(pacecast, {});
		const std::size_t cycle = sender::messages_per_cycle;
		auto first = rx.take(3 + cycle, 5s);
		if (first.size() != 3 + cycle)
			throw std::runtime_error("pacecast sent nothing");
		start = memory(prog.pid());
		auto last = first[3].stamp;
		for (int r = 1; r <= plan.pace_cycles; r++) {
			auto got = rx.take(cycle, 5s);
			if (got.size() != cycle)
				throw std::runtime_error("pacecast stopped sending");
			periods.push_back(std::chrono::duration<double, std::milli>(got[0].stamp - last).count());
			last = got[0].stamp;
		}
		end = memory(prog.pid());
	}
	// The median period is the pause and the cycle's sends.
	double period = median(periods);
	double pause = std::chrono::duration<double, std::milli>(sender::pacecast_pause).count();
	report.add("pacecast period, median (ms)", fixed(period, 2), {"<=", pause + 1, ""}, period);

	memory_rows(report, "pacecast", " after " + std::to_string(plan.pace_cycles) + " cycles (KiB)", start, end);
}

void burstcast_memory(const Plan &plan, Report &report)
{
	std::fprintf(stderr, "bench: burstcast memory, %ld datagrams\n", plan.burst_datagrams);
	Receiver rx(1);
	long before = out_datagrams();
	Child prog(burstcast, {});
	auto deadline = steady::now() + std::chrono::seconds(300);
	while (out_datagrams() - before < 1000 && steady::now() < deadline)
		std::this_thread::sleep_for(1ms);
	Memory start = memory(prog.pid());
	while (out_datagrams() - before < plan.burst_datagrams && steady::now() < deadline)
		std::this_thread::sleep_for(50ms);
	Memory end = memory(prog.pid());
	memory_rows(report, "burstcast", " after " + std::to_string(plan.burst_datagrams) + " datagrams (KiB)", start, end);
}

void stop(const Plan &plan, Report &report)
{
	std::fprintf(stderr, "bench: signals\n");
	double burst = signal_ms(burstcast, plan.signal_runs);
	double paced = signal_ms(pacecast, plan.signal_runs);
	report.add("SIGINT/SIGTERM to exit, burstcast (max ms)", fixed(burst, 2), {"<", 100, ""}, burst);
	report.add("SIGINT/SIGTERM to exit, pacecast in its pause (max ms)", fixed(paced, 2), {"<", 100, ""},
	    paced);
}

} // namespace

int main(int argc, char *argv[])
{
	bool is_smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
	const Plan &plan = is_smoke ? smoke : full;
	std::string why = enter_private_net();
	if (!why.empty()) {
		std::fprintf(stderr, "bench: %s\n", why.c_str());
		return 1;
	}
	set_loopback(true);
	std::fprintf(stderr, "bench: %s run on %s\n", is_smoke ? "smoke" : "full", machine().c_str());

	Report report;
	try {
		instructions(plan, report);
		cadence(plan, report);
		burstcast_memory(plan, report);
		stop(plan, report);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "bench: %s\n", e.what());
		return 1;
	}
	return report.render(is_smoke, std::string(is_smoke ? "Smoke" : "Full") + " run on " + machine());
}
