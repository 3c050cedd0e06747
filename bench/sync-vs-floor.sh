#!/usr/bin/env bash
# quorvane-cli sync --all over 100 full lists in step (5,000 cards, on a tmpfs) against
# quorvane-sync-floor (bench/syncfloor.c: the register, every list and its status read, every vdir
# listed, every card fstatat'd), both whole processes pinned to one core: in one hyperfine run,
# and then in pairs, one run of each right after the other in turned order, whose ratios are
# taken one pair at a time, so that a stretch of a busy machine weighs on both alike.
# The fixture is quorvane-bench's, whose first sync of each list notes its step; for a quorvane-cli
# of an earlier version (CLI=), which cannot read those notes, they are taken out first. Two syncs
# run before the measured ones.
# Usage: bench/sync-vs-floor.sh BUILD_DIR [CORE]   (RUNS=200 by default; CLI=another quorvane-cli)
# Prints the ratio of hyperfine's medians and the median of the pairs' ratios.
set -euo pipefail
build=$(cd "$1" && pwd)
core=${2:-7}
cli=${CLI:-$build/cli/quorvane-cli}
floor=$build/bench/quorvane-sync-floor
"$(dirname "$0")/../scripts/ensure-packages.sh" hyperfine
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/quorvane-sync-vs-floor-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/quorvane-bench" --sync-fixture "$work"
if [ -n "${CLI:-}" ]; then
    sed -i '/^step\t/d' "$work"/work/.*.sync
fi
for turn in 1 2; do
    "$cli" --dir "$work/work" sync --all "$work/vdirs" >"$work/out.txt"
done
echo "sync --all: $(grep -c 'in step, nothing written' "$work/out.txt") lists in step;" \
    "floor: $("$floor" "$work/work" "$work/vdirs")"
taskset -c "$core" hyperfine -N --warmup 20 --runs "${RUNS:-200}" --export-json "$work/times.json" \
    "$cli --dir $work/work sync --all $work/vdirs" "$floor $work/work $work/vdirs"
python3 - "$work/times.json" <<'PY'
import json, sys
sync, floor = json.load(open(sys.argv[1]))["results"]
print(f"ratio of medians: {sync['median'] / floor['median']:.2f} "
      f"({sync['median'] * 1e3:.2f} ms against {floor['median'] * 1e3:.2f} ms); "
      f"of means: {sync['mean'] / floor['mean']:.2f}")
PY
taskset -c "$core" python3 - "$cli" "$floor" "$work" "${RUNS:-200}" <<'PY'
import os, statistics, sys, time
cli, floor, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sync = [cli, "--dir", f"{work}/work", "sync", "--all", f"{work}/vdirs"]
bare = [floor, f"{work}/work", f"{work}/vdirs"]
null = os.open(os.devnull, os.O_WRONLY)
def timed(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - start
ratios = []
for turn in range(runs):
    if turn % 2:
        bare_ns, sync_ns = timed(bare), timed(sync)
    else:
        sync_ns, bare_ns = timed(sync), timed(bare)
    ratios.append(sync_ns / bare_ns)
print(f"median of {runs} paired ratios: {statistics.median(ratios):.2f}")
PY
