// SPDX-License-Identifier: GPL-2.0-or-later
// Crashes a running Windows program from outside, as a fault of its own would: a thread of the
// program's process started at address 0, whose first instruction faults there.
//   crash_remote.exe NAME.exe   (the first process of that name; status 0 once started)
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    DWORD pid = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !pid;
         more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, argv[1]) == 0)
            pid = entry.th32ProcessID;
    CloseHandle(snapshot);
    if (!pid) {
        fprintf(stderr, "crash_remote: no process %ls\n", argv[1]);
        return 1;
    }
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                     PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, pid);
    if (!process ||
        !CreateRemoteThread(process, NULL, 0, (LPTHREAD_START_ROUTINE)0, NULL, 0, NULL)) {
        fprintf(stderr, "crash_remote: cannot start a thread in %ls: error %lu\n", argv[1],
                GetLastError());
        return 1;
    }
    return 0;
}
