# Holds an SQLite database written from another process: python3 sqlite_holder.py FOLDER PATH
# It prints 1 once it holds the database's exclusive lock, which it keeps until its input ends.
import sqlite3
import sys

database = sqlite3.connect(sys.argv[2], isolation_level=None)
database.execute("BEGIN EXCLUSIVE")
print(1, flush=True)
sys.stdin.read()
