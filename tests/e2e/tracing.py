"""Follows a started program through its system calls, to send it a signal at a chosen one."""
import ctypes
import os
import platform
import signal

import pytest

LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.ptrace.restype = ctypes.c_long
LIBC.ptrace.argtypes = [ctypes.c_long, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
PTRACE_TRACEME, PTRACE_DETACH, PTRACE_SYSCALL, PTRACE_SETOPTIONS, PTRACE_GETREGSET = 0, 17, 24, 0x4200, 0x4204
PTRACE_O_TRACESYSGOOD, PTRACE_O_EXITKILL, NT_PRSTATUS = 1, 0x100000, 1
# Per machine: the numbers of write, and of fsync and fdatasync, and where the registers hold the call's number and its
# first arguments.
SYSCALLS = {"x86_64": (1, {74, 75}, 15, (14, 13, 12)), "aarch64": (64, {82, 83}, 8, (0, 1, 2))}
# Marks a test that follows the program's system calls.
follows_system_calls = pytest.mark.skipif(platform.machine() not in SYSCALLS,
                                          reason="the system calls are known for some machines only")


def trace_me():
    LIBC.ptrace(PTRACE_TRACEME, 0, None, None)


class Tracee:
    """A process started with `trace_me`, stopped at each of its system calls as it enters it and as it returns."""

    def __init__(self, process):
        self.process = process
        self.pid = process.pid
        self.passed = 0
        self.registers = (ctypes.c_ulonglong * 34)()
        self.vector = (ctypes.c_void_p * 2)(ctypes.cast(self.registers, ctypes.c_void_p), ctypes.sizeof(self.registers))
        _, status = os.waitpid(self.pid, 0)
        if not os.WIFSTOPPED(status):
            process.returncode = os.waitstatus_to_exitcode(status)
            pytest.skip("this machine lets no process follow its child's system calls")
        LIBC.ptrace(PTRACE_SETOPTIONS, self.pid, None, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)

    def stops(self):
        """Yields at each stop whether the process enters a call, and the signals that it was delivered since the
        stop before. Ends when the process does, with its exit status set."""
        entering, delivered = False, []
        while True:
            LIBC.ptrace(PTRACE_SYSCALL, self.pid, None, self.passed)
            self.passed = 0
            _, status = os.waitpid(self.pid, 0)
            if not os.WIFSTOPPED(status):
                self.process.returncode = os.waitstatus_to_exitcode(status)
                return
            if os.WSTOPSIG(status) != signal.SIGTRAP | 0x80:
                self.passed = os.WSTOPSIG(status)
                delivered.append(self.passed)
                continue
            entering = not entering
            yield entering, delivered
            delivered = []

    def call(self):
        """At a stop as the process enters a call: the call's number and its first three arguments."""
        _, _, number, arguments = SYSCALLS[platform.machine()]
        LIBC.ptrace(PTRACE_GETREGSET, self.pid, NT_PRSTATUS, self.vector)
        return self.registers[number], [self.registers[index] for index in arguments]

    def writes(self, fd, text):
        """At a stop as the process enters a call: whether it is a write of `text` to `fd`."""
        write = SYSCALLS[platform.machine()][0]
        call, (target, buffer, size) = self.call()
        if call != write or target != fd:
            return False
        with open(f"/proc/{self.pid}/mem", "rb") as memory:
            memory.seek(buffer)
            return text.encode() in memory.read(size)

    def send(self, number):
        os.kill(self.pid, number)

    def detach(self):
        LIBC.ptrace(PTRACE_DETACH, self.pid, None, None)


def interrupt_at_close(process, summary, signals):
    """Follows a process started with `trace_me` through its system calls. Once it has written `summary` to standard
    error, it is sent the first of `signals` as it starts its next sync, and each further one after the one before was
    delivered. Answers whether all were sent; a process that ended first has its exit status set."""
    syncs = SYSCALLS[platform.machine()][1]
    tracee, written, sent, delivered = Tracee(process), False, 0, False
    for entering, passed in tracee.stops():
        delivered = delivered or (sent > 0 and signals[sent - 1] in passed)
        if not entering:
            continue
        if not written:
            written = tracee.writes(2, summary)
        elif delivered if sent else tracee.call()[0] in syncs:
            tracee.send(signals[sent])
            sent, delivered = sent + 1, False
            if sent == len(signals):
                tracee.detach()
                return True
    return False


def interrupt_after_summary(process, summary, calls, number):
    """Follows a process started with `trace_me` through its system calls. Once it has written `summary` to standard
    error, it is sent the signal `number` as the `calls`-th call after that write returns (0 for the write itself).
    Answers whether it was sent; a process that ended first has its exit status set."""
    tracee, written, returned = Tracee(process), False, -1
    for entering, _ in tracee.stops():
        if entering:
            written = written or tracee.writes(2, summary)
        elif written:
            returned += 1
            if returned == calls:
                tracee.send(number)
                tracee.detach()
                return True
    return False
