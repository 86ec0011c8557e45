// SPDX-License-Identifier: MIT
// Stand-ins for OSC library calls, so that the tests can take the programs
// down paths a working library rarely takes, for real:
//   SEAM_NO_BLOB     lo_blob_new yields no handle;
//   SEAM_NO_ADDRESS  lo_address_new yields no handle;
//   SEAM_ERRORS      lo_address_errno and lo_address_errstr give the
//                    library's own error of the address with a mark added
//                    (1000 more, and "stand-in: " before the text), so that
//                    the error line is told apart from one made of errno,
//                    which a failed send leaves with the unmarked value;
//   SEAM_CALLS       sendto, nanosleep and clock_nanosleep write a line to
//                    standard error, "send" or "sleep N ns" with the pause
//                    asked for, then do their work: the calls in order.
// Preloaded into a program linked with the shared library, a stand-in
// defines the call itself and goes before the library's, which it reaches
// through dlsym.
#include <string>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>
#include <sys/socket.h>
#include <lo/lo.h>

#define REAL(call) reinterpret_cast<decltype(&(call))>(dlsym(RTLD_NEXT, #call))

#if defined(SEAM_CALLS)
// "send", or "sleep N ns" for a pause `t`, as a line on standard error;
// outside extern "C", so that the name stays this file's own.
namespace {
void say(const timespec *t)
{
	std::string line = t == nullptr ? "send\n" : "sleep " + std::to_string(t->tv_sec * 1000000000L + t->tv_nsec) + " ns\n";
	[[maybe_unused]] ssize_t written = write(2, line.data(), line.size());
}
} // namespace
#endif

extern "C" {

#if defined(SEAM_NO_BLOB)
lo_blob lo_blob_new(int32_t /*size*/, const void * /*data*/)
{
	return nullptr;
}
#elif defined(SEAM_NO_ADDRESS)
lo_address lo_address_new(const char * /*host*/, const char * /*port*/)
{
	return nullptr;
}
#elif defined(SEAM_ERRORS)
int lo_address_errno(lo_address a)
{
	return REAL(lo_address_errno)(a) + 1000;
}

const char *lo_address_errstr(lo_address a)
{
	static std::string text;
	const char *real = REAL(lo_address_errstr)(a);
	text = std::string("stand-in: ") + (real != nullptr ? real : "(none)");
	return text.c_str();
}
#elif defined(SEAM_CALLS)
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name): the C library's names are reserved
ssize_t sendto(int fd, const void *data, size_t size, int flags, const sockaddr *to, socklen_t length)
{
	say(nullptr);
	return REAL(sendto)(fd, data, size, flags, to, length);
}

int nanosleep(const timespec *t, timespec *left)
{
	say(t);
	return REAL(nanosleep)(t, left);
}

int clock_nanosleep(clockid_t clock, int flags, const timespec *t, timespec *left)
{
	say(t);
	return REAL(clock_nanosleep)(clock, flags, t, left);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
#endif

} // extern "C"
