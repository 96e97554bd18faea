// Threads the library starts inside the host's process.
//
// An exception that leaves a thread's function ends the whole process
// (std::terminate), and the process is the host's. Every thread the library
// and the platform libraries start therefore runs its body through
// RunLogged: whatever the body throws is caught and written as one error
// record with its reason (what() of a standard exception, else the
// exception's type), and the thread ends as if the body had returned. A
// thread that must go on after a failed round (a refresh, a clean-up pass)
// runs each round through RunLogged as well.
#ifndef LQTOOLS_LIBRARY_THREAD_H
#define LQTOOLS_LIBRARY_THREAD_H

#include <functional>
#include <string>
#include <thread>

namespace lqtools {

// Runs `body`; an exception it throws is logged under `caption` with its
// reason and swallowed. True when the body returned normally.
bool RunLogged(const char* caption, const std::function<void()>& body) noexcept;

// The reason of the exception being handled, for a log: what() of a standard
// exception, else the name of its type. Only inside a catch block.
std::string CurrentExceptionReason() noexcept;

// A thread running `body` through RunLogged under `caption` (a literal: it
// is kept for the thread's lifetime). Throws std::system_error, as
// std::thread does, when no thread can be started.
std::thread StartLibraryThread(const char* caption, std::function<void()> body);

}  // namespace lqtools

#endif  // LQTOOLS_LIBRARY_THREAD_H
