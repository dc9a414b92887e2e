#!/usr/bin/env bash
# Checks that every compile of the sanitizer build carries the sanitizers (the
# float-to-integer check too, which GCC's "undefined" leaves out), the
# optimisation level and the line tables: a cache entry or a target that drops
# them would give reports without file and line, or a slow suite.
set -euo pipefail
db=${1:?usage: check-sanitize-flags.sh compile_commands.json}
python3 - "$db" <<'PY'
import json, shlex, sys
bad = []
for entry in json.load(open(sys.argv[1])):
    args = entry.get("arguments") or shlex.split(entry["command"])
    missing = [f for f in ("-fsanitize=address,undefined", "-fsanitize=float-cast-overflow", "-O1", "-g1")
               if f not in args]
    if missing or "-O0" in args:
        bad.append(f'{entry["file"]}: missing {" ".join(missing) or "nothing"}{" (has -O0)" if "-O0" in args else ""}')
if bad:
    print("sanitizer build flags do not reach every compile:")
    print("\n".join(bad[:20]) + (f"\n... and {len(bad) - 20} more" if len(bad) > 20 else ""))
    sys.exit(1)
PY
