# Holds a file as its writer does, from another process: python3 file_holder.py FOLDER PATH
# It prints 1 once it has the file, and notes in FOLDER/awaited when an opener of the library waits for it: the bytes
# far past the file's pages, which such an opener locks while it waits in line, cannot all be had.
import fcntl
import os
import sys
import threading
import time

folder, path = sys.argv[1], sys.argv[2]
held = open(path, "r+b")
fcntl.flock(held, fcntl.LOCK_EX)
gate = 1 << 62


def watch():
    while True:
        try:
            fcntl.lockf(held, fcntl.LOCK_EX | fcntl.LOCK_NB, 3, gate)
            fcntl.lockf(held, fcntl.LOCK_UN, 3, gate)
        except OSError:
            open(os.path.join(folder, "awaited"), "w").close()
        time.sleep(0.01)


threading.Thread(target=watch, daemon=True).start()
print(1, flush=True)
sys.stdin.read()
