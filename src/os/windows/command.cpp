// SPDX-License-Identifier: MIT
// The command interpreter on Windows: the one COMSPEC names by a full path,
// or cmd.exe from the system directory when COMSPEC is unset, not a full path
// or its program cannot be started, runs the line with "/c" on the console's input and output, and the
// program waits for it. While it runs, Ctrl-C and Ctrl-Break are the
// command's (os/stop_steps.h). The fallback is looked up in the system directory,
// never by a bare name, which would find a cmd.exe in the current directory
// first.
#include "os/command.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "os/stop_steps.h"
#include "os/windows/error.h"
#include "os/windows/wide.h"

namespace korap {

namespace {

// A drive and a backslash, or a network share: a name that cannot mean a
// program in whatever directory the run happens to be in.
bool isAbsolute(const wchar_t* path) {
  bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) && path[1] == L':' &&
               (path[2] == L'\\' || path[2] == L'/');
  return drive || (path[0] == L'\\' && path[1] == L'\\');
}

std::wstring systemInterpreter() {
  wchar_t dir[MAX_PATH];
  UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"cmd.exe";
  return std::wstring(dir, n) + L"\\cmd.exe";
}

// The child gets its own inheritable copy of each handle; the program's stay
// as they are.
HANDLE inheritable(HANDLE h) {
  HANDLE copy = nullptr;
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) == 0)
    return nullptr;
  return copy;
}

bool start(const std::wstring& interpreter, const std::wstring& command, STARTUPINFOW& startup,
           PROCESS_INFORMATION& process) {
  std::wstring line = L"\"" + interpreter + L"\" /c " + command;
  return ::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process) != 0;
}

}  // namespace

bool commandInterpreterAvailable() { return true; }

void runCommand(char* command, int inFd, int outFd) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(handleOf(inFd));
  startup.hStdOutput = inheritable(handleOf(outFd));
  startup.hStdError = inheritable(handleOf(2));
  PROCESS_INFORMATION process = {};
  std::wstring text = wideFromUtf8(command);
  const wchar_t* named = ::_wgetenv(L"COMSPEC");
  leaveStopsToCommand();
  bool started = named != nullptr && isAbsolute(named) && start(named, text, startup, process);
  if (!started) started = start(systemInterpreter(), text, startup, process);
  if (started) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  takeStopsBack();
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (h != nullptr) ::CloseHandle(h);
}

}  // namespace korap
