#!/usr/bin/env python3
"""Tiny SQLite helper for the end-to-end tests: `sqlite.py <db> <sql> [params as JSON]` prints rows as JSON."""
import json, sqlite3, sys

con = sqlite3.connect(sys.argv[1])
params = json.loads(sys.argv[3]) if len(sys.argv) > 3 else []
rows = con.execute(sys.argv[2], params).fetchall()
con.commit()
print(json.dumps(rows))
