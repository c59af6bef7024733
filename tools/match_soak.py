#!/usr/bin/env python3
"""Plays many seeded matches headless in parallel and reports how they ended and what went wrong.

    tools/match_soak.py --binary build/default/knockabout --matches 1000 --jobs 4

Each match runs `knockabout --headless --scene SCENE --autopilot --seed N --seconds S` in a fresh
data folder (a first install: four fighters take part) and prints one JSON line. The report counts
wins, losses and time limits, the knock-outs by kind, and lists every run with an anomaly: a
non-finite position, a fighter stuck in place for over 2 s while its brain wanted to walk, an AI
fighter left for over 20 s where none of its goals can be walked to, a fighter or body outside the
arena that no kill volume caught, a crash, or a line that does not parse.
Not part of `make test`: a thousand matches take the better part of an hour.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def play(binary, scene, seed, seconds, workdir, timeout, assets=None):
    data = os.path.join(workdir, "seed%d" % seed)
    os.makedirs(data, exist_ok=True)
    cmd = [binary, "--headless", "--scene", scene, "--autopilot", "--seed", str(seed),
           "--seconds", str(seconds), "--data-dir", data]
    if assets:
        cmd += ["--assets", assets]
    started = time.monotonic()
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                           cwd=ROOT, text=True)
    except subprocess.TimeoutExpired:
        return {"seed": seed, "error": "no result within %d s of wall time" % timeout}
    finally:
        shutil.rmtree(data, ignore_errors=True)
    wall = time.monotonic() - started
    if p.returncode != 0:
        tail = (p.stderr.strip().splitlines() or ["(no output)"])[-1]
        return {"seed": seed, "error": "exit code %d: %s" % (p.returncode, tail)}
    lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
    if not lines:
        return {"seed": seed, "error": "no summary line"}
    try:
        summary = json.loads(lines[-1])
    except json.JSONDecodeError as e:
        return {"seed": seed, "error": "summary does not parse: %s" % e}
    summary["wall_seconds"] = wall
    return summary


def percentile(values, q):
    if not values:
        return 0.0
    v = sorted(values)
    return v[min(len(v) - 1, int(q * (len(v) - 1) + 0.5))]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "default", "knockabout"))
    ap.add_argument("--scene", default="Game")
    ap.add_argument("--matches", type=int, default=100)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=600, help="time limit of a match (game seconds)")
    ap.add_argument("--jobs", type=int, default=max(1, min(4, (os.cpu_count() or 2) - 1)))
    ap.add_argument("--timeout", type=int, default=900, help="wall seconds before a run counts as hung")
    ap.add_argument("--assets", help="the game's data folder (default: the program's own)")
    ap.add_argument("--json", help="also write every summary, one per line, to this file")
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit("match_soak: no program at %s (build it first, or pass --binary)" % args.binary)

    workdir = tempfile.mkdtemp(prefix="knockabout-soak-")
    seeds = range(args.first_seed, args.first_seed + args.matches)
    results = []
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(play, args.binary, args.scene, s, args.seconds, workdir, args.timeout,
                                   args.assets)
                       for s in seeds]
            for i, f in enumerate(concurrent.futures.as_completed(futures), 1):
                results.append(f.result())
                if i % 50 == 0 or i == len(futures):
                    print("  %d/%d matches played" % (i, len(futures)), file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    elapsed = time.monotonic() - started
    results.sort(key=lambda r: r.get("seed", 0))
    if args.json:
        with open(args.json, "w") as out:
            for r in results:
                out.write(json.dumps(r) + "\n")

    outcomes = collections.Counter()
    how = collections.Counter()
    match_times = {"win": [], "lose": []}
    anomalous = []
    kinds = collections.Counter()
    ko_by_human = ko_of_human = 0
    walls = []
    for r in results:
        if "error" in r:
            outcomes["failed"] += 1
            anomalous.append((r["seed"], [r["error"]]))
            kinds["failed run"] += 1
            continue
        outcomes[r["result"]] += 1
        if r["result"] in match_times:
            match_times[r["result"]].append(r["match_seconds"])
        for k, n in r.get("knockouts_by_how", {}).items():
            how[k] += n
        ko_by_human += r.get("knockouts_by_human", 0)
        ko_of_human += r.get("knockouts_of_human", 0)
        walls.append(r["wall_seconds"])
        problems = []
        for a in r.get("anomalies", []):
            kinds[a["kind"]] += 1
            problems.append("%s %s at t=%.1f (%s)" % (a["kind"], a["who"], a["t"],
                                                    ", ".join("%.1f" % c if c is not None else "nan"
                                                              for c in a["at"])))
        if problems:
            anomalous.append((r["seed"], problems))

    n = len(results)
    print("%d matches of %s (seeds %d..%d, limit %g s), %d at a time, %.0f s of wall time"
          % (n, args.scene, args.first_seed, args.first_seed + n - 1, args.seconds, args.jobs, elapsed))
    for key in ("win", "lose", "time limit", "failed"):
        print("  %-10s %5d  (%.1f %%)" % (key, outcomes[key], 100.0 * outcomes[key] / max(n, 1)))
    for key in ("win", "lose"):
        t = match_times[key]
        if t:
            print("  %s after %.0f / %.0f / %.0f s of game time (min / median / max)"
                  % (key, min(t), percentile(t, 0.5), max(t)))
    print("  knock-outs: " + ", ".join("%s %d" % (k, how[k]) for k in
                                       ("blow", "throw", "blast", "kill volume", "car", "other")))
    print("  knock-outs scored by the human %d, of the human %d" % (ko_by_human, ko_of_human))
    if walls:
        print("  wall time per match %.1f / %.1f / %.1f s (min / median / max)"
              % (min(walls), percentile(walls, 0.5), max(walls)))
    print("  runs with anomalies: %d" % len(anomalous)
          + ("" if not kinds else "  (" + ", ".join("%s %d" % kv for kv in sorted(kinds.items())) + ")"))
    for seed, problems in anomalous:
        print("    seed %d: %s" % (seed, "; ".join(problems[:4]) + (" ..." if len(problems) > 4 else "")))
    return 1 if outcomes["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
