// SPDX-License-Identifier: MIT
// The datagrams both programs send, byte for byte, read from the README,
// which publishes them for receivers' authors: the tests hold the programs
// to the published bytes.
#ifndef TESTS_CATALOGUE_HPP
#define TESTS_CATALOGUE_HPP

#include "harness.hpp"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace catalogue {

// The README's datagrams 1 to 6 (a line "    N  2F ...", which lines
// indented further continue), then sin(1) and sin(2) on the wire, read when
// a test first asks: a README that cannot be read fails that test.
inline const std::vector<harness::Bytes> &readme()
{
	static const std::vector<harness::Bytes> shown = [] {
		std::string text = harness::read_file(build::source_dir + std::string("/README.md"));
		std::istringstream lines(text);
		std::vector<harness::Bytes> found;
		try {
			for (std::string line; std::getline(lines, line);)
				if (line.rfind("    " + std::to_string(found.size() + 1) + "  ", 0) == 0)
					found.push_back(harness::hex(line.substr(7)));
				else if (!found.empty() && line.rfind("       ", 0) == 0)
					found.back() = harness::hex(harness::to_hex(found.back()) + line.substr(7));
				else if (!found.empty())
					break;
			for (const char *sine : {"sin(1) is `", "sin(2) is `"})
				if (auto at = text.find(sine); at != std::string::npos)
					found.push_back(harness::hex(text.substr(at + std::strlen(sine), 11)));
		} catch (const std::invalid_argument &) { // not hexadecimal
			found.clear();
		}
		// The streaming pair's 20 bytes end in the two 4-byte floats.
		if (found.size() != 8 || found[4].size() != 20 || found[5].size() != 20 || found[6].size() != 4 ||
		    found[7].size() != 4)
			throw std::runtime_error("README.md: its datagrams 1 to 6, or sin(1) and sin(2) on the wire, not found");
		return found;
	}();
	return shown;
}
inline const harness::Bytes &quit() { return readme()[0]; }
inline const harness::Bytes &foo_bar() { return readme()[1]; }
inline const harness::Bytes &abcd_floats() { return readme()[2]; }
inline const harness::Bytes &abcd_blob() { return readme()[3]; }

// "/jamin" and "/jumbo" of streaming cycle r (r < 75): cycle 0's, the sine
// replaced by sin(r / 50) and sin(r / 25).
inline harness::Bytes with_sine(harness::Bytes cycle0, std::size_t n)
{
	if (n > 0)
		std::copy(readme()[5 + n].begin(), readme()[5 + n].end(), cycle0.begin() + 12);
	return cycle0;
}
inline harness::Bytes jamin(int r) { return with_sine(readme()[4], static_cast<std::size_t>(r / 50)); }
inline harness::Bytes jumbo(int r) { return with_sine(readme()[5], static_cast<std::size_t>(r / 25)); }

} // namespace catalogue

#endif
