#!/usr/bin/env bash
# Where the time of Open, Make and Close goes: runs dll_bench (built as Release is, with debug
# information and symbols kept, in build-prof) under perf, cuts the samples of each case's process by the steps dll_bench notes in
# its timeline, and prints for each case and step the share and time of each phase of the engine
# (the phase of a library call is that of the engine code that ran last), with its top functions.
#   bash scripts/profile.sh [shape ...]        e.g. bash scripts/profile.sh short one-key
#   CASES=10mb bash scripts/profile.sh          only the cases whose label matches (default: 10mb)
#   TOP=8 bash scripts/profile.sh               the top functions of each phase (default: 3)
# Needs perf (Debian package linux-perf) and python3.
set -euo pipefail
source "$(dirname "$0")/env.sh"
PROF=$ROOT/build-prof
command -v perf >/dev/null || { echo "perf is missing: apt-get install linux-perf" >&2; exit 2; }
bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$PROF" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3 -DNDEBUG -g" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$PROF" -j "${JOBS:-$(nproc)}" --target Scrivo dll_bench
wine_up
trap wine_down EXIT
out=$(mktemp -d)
rate=10000
(cd "$PROF/bench" && SCRIVO_BENCH_TIMELINE="Z:${out//\//\\}\\timeline.txt" \
  perf record -q -k CLOCK_MONOTONIC_RAW -F $rate -o "$out/perf.data" wine dll_bench.exe "$@")
perf script -i "$out/perf.data" -F comm,time,ip,sym,dso 2>/dev/null >"$out/samples.txt"
python3 - "$out" "$PROF" "${CASES:-10mb}" $rate "${TOP:-3}" <<'EOF'
import bisect, collections, os, re, subprocess, sys

out, prof, case_pattern, rate, top_n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
WINE = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"

def pe_range(path):
    text = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
    base = int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", text).group(1), 16)
    return base, base + int(re.search(r"SizeOfImage\s+([0-9a-fA-F]+)", text).group(1), 16)

def functions(path):
    rows = []
    for line in subprocess.run(["x86_64-w64-mingw32-nm", "-C", path], capture_output=True, text=True).stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[0] and parts[1] in ("T", "t"):
            rows.append((int(parts[0], 16), parts[2]))
    rows.sort()
    return [r[0] for r in rows], [r[1] for r in rows]

# Wine's own modules sit at their preferred bases; so do the DLL and the host.
modules = [(pe_range(f"{WINE}/{m}.dll"), m, functions(f"{WINE}/{m}.dll"))
           for m in ("ntdll", "kernel32", "kernelbase", "msvcrt", "ucrtbase")]
dll = os.path.join(prof, "Scrivo.dll")
dll_range, dll_functions = pe_range(dll), functions(dll)

# Timeline lines: case step start end (nanoseconds of CLOCK_MONOTONIC_RAW, as perf records them).
steps, runs = [], collections.Counter()
for line in open(os.path.join(out, "timeline.txt")):
    case, step, start, end = line.split()
    runs[(case, step)] += 1
    steps.append((int(start), int(end), case, step, runs[(case, step)]))
steps.sort()
starts = [s[0] for s in steps]

samples = []
sample_line = re.compile(r"^\s*(\S+)\s+([\d.]+):\s+([0-9a-f]+)\s+(.*?)\s+\((.*)\)\s*$")
for line in open(os.path.join(out, "samples.txt")):
    m = sample_line.match(line)
    if not m or m.group(1) != "terminal64.exe":
        continue
    t = int(round(float(m.group(2)) * 1e9))
    k = bisect.bisect_right(starts, t) - 1
    if k < 0 or t > steps[k][1] or not re.search(case_pattern, steps[k][2]):
        continue
    samples.append((steps[k][2], steps[k][3], steps[k][4], t, int(m.group(3), 16), m.group(4), m.group(5)))

# The DLL's addresses with their chains of inlined functions, innermost first.
addresses = sorted({s[4] for s in samples if dll_range[0] <= s[4] < dll_range[1]})
chains, current = {}, None
lines = subprocess.run(["x86_64-w64-mingw32-addr2line", "-a", "-f", "-i", "-C", "-e", dll] +
                       [hex(a) for a in addresses], capture_output=True, text=True).stdout.splitlines()
i = 0
while i < len(lines):
    if re.fullmatch(r"0x[0-9a-f]+", lines[i]):
        current = int(lines[i], 16)
        chains[current] = []
        i += 1
    else:
        chains[current].append((lines[i], lines[i + 1] if i + 1 < len(lines) else ""))
        i += 2

def brief(name):
    name = name.replace("std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> >",
                        "wstring")
    return re.sub(r"\(.*", "", name)[:70]

def chain_of(ip):
    chain = [c[0] for c in chains.get(ip, []) if c[0] != "??"]
    if chain:
        return chain
    k = bisect.bisect_right(dll_functions[0], ip) - 1
    return [dll_functions[1][k]] if k >= 0 else ["?"]

def symbol(ip, sym, dso):
    if dso.startswith("[kernel"):
        return "kernel " + sym
    if dll_range[0] <= ip < dll_range[1]:
        chain = chains.get(ip, [])
        if chain and chain[0][0] != "??":
            return f"{brief(chain[0][0])} ({chain[0][1].split('/')[-1]})"
        return brief(chain_of(ip)[0])
    for (low, high), name, table in modules:
        if low <= ip < high:
            k = bisect.bisect_right(table[0], ip) - 1
            return f"{name} {table[1][k] if k >= 0 else '?'}"
    return os.path.basename(dso) + " " + sym

# Phases of the engine, by the functions on the sample's inline chain (the first phase, in this
# order, with a pattern found in a function's name, innermost function first).
PHASES = [
    ("key map (mKeys) fill", ["Names::Fill", "emplace_hint"]),
    ("freeing names", ["_M_erase", "ClearNames"]),
    ("Reset", ["Tavrin::Reset"]),
    ("key index", ["KeyIndex::"]),
    ("key checks + Names table", ["AcceptKey", "Names::Find", "KeyRule"]),
    ("section checks + mSections", ["CheckSection"]),
    ("line ends (Normalise)", ["Normalise"]),
    ("split check (NeedsSplit)", ["NeedsSplit"]),
    ("line loops", ["LineLoop"]),
    ("comment pairing", ["FindPair"]),
    ("text copy + hash (TextHash)", ["TextHash", "_Hash_bytes"]),
    ("ANSI check (FirstUnmapped)", ["FirstUnmapped"]),
    ("text copy + conversion + write", ["ToAnsi", "SavedBytes", "SetEndPhysical", "FileHdd::_Write", "FileHdd::Flush",
                                        "MT::Tavrin::Save", "MT::Tavrin::Close", "MT::Holds", "MT::WriteInPlace"]),
    ("file read + conversion + copies", ["AnsiToUnicode", "ReadString", "MT::Tavrin::Open",
                                         "MT::Tavrin::Load", "Tavrin::Init"]),
]
FIRST = {"open": "file read + conversion + copies", "lookup": "key index", "make": "freeing names",
         "close": "text copy + conversion + write"}

def phase(ip, now):
    if not (dll_range[0] <= ip < dll_range[1]):
        return now
    for name in chain_of(ip):
        for p, patterns in PHASES:
            if any(pattern in name for pattern in patterns):
                return p
    return now

groups = collections.defaultdict(list)
for s in samples:
    if s[1] in FIRST:
        groups[(s[0], s[1], s[2])].append(s)
shares = collections.defaultdict(lambda: collections.defaultdict(collections.Counter))
for (case, step, run), group in groups.items():
    now = FIRST[step]
    for s in sorted(group, key=lambda s: s[3]):
        now = phase(s[4], now)
        shares[(case, step)][now][symbol(s[4], s[5], s[6])] += 1

print(f"perf at {rate} samples a second; ms: per run, from the samples; a library call (heap, copies, page faults)")
print("counts in the phase of the engine code that ran before it")
for key in sorted(shares):
    total = sum(sum(c.values()) for c in shares[key].values())
    print(f"\n{key[0]} {key[1]}: {total / runs[key] * 1e3 / rate:.1f} ms a run")
    for p, counts in sorted(shares[key].items(), key=lambda kv: -sum(kv[1].values())):
        n = sum(counts.values())
        top = ", ".join(f"{name} {100.0 * k / total:.0f}%" for name, k in counts.most_common(top_n))
        print(f"  {100.0 * n / total:5.1f}% {n / runs[key] * 1e3 / rate:7.1f} ms  {p:32s} {top}")
EOF
rm -rf "$out"
